// Reading and verifying update information: its form, every field's checks in their
// order, the signature and its base-32 form, version comparison and release file names.
#include <gtest/gtest.h>

#include "engine/update/manifest.h"
#include "engine/update/tests/release_fixture.h"

namespace vesk::update {
namespace {

using test::TestSigner;

// A SHA-512 has 64 bytes, so 128 hexadecimal digits. The two values differ so that a test can tell
// which pack's hash it got.
const std::string kHash(128, 'a');
const std::string kOtherHash = std::string(127, '0') + "f";

// A release of the second format, the one that lists packs. Several tests edit the text of its
// second pack line, "rudarera_art 12 5", so changing these values means changing their search
// texts too.
Manifest TwoPackRelease() {
    Manifest manifest = test::ReleaseOf("program bytes");
    manifest.format = 2;
    manifest.packs = {{"rudarera_core", 2, 1000, kHash}, {"rudarera_art", 12, 5, kOtherHash}};
    return manifest;
}

// Replaces the first occurrence of a text in the signed file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // A search text that isn't there fails the test. Without that, a case could pass or fail on
    // the unchanged file and say nothing about the edit it is named for.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Signs and checks with the same key pair. The parsed manifest and the error live in the fixture
// and carry over from one Parse to the next within a test.
class ParseManifestTest : public ::testing::Test {
protected:
    bool Parse(const std::string& text) { return ParseManifest(text, signer_.publicKey, parsed_, error_); }

    TestSigner signer_;
    Manifest parsed_;
    std::string error_;
};

// The three files are parsed into the same manifest on purpose: the last one has no packs, so its
// empty list shows that the two packs read before it were dropped. The size 13 is the length of
// "program bytes".
TEST_F(ParseManifestTest, ReadsASignedFileOfEitherFormat) {
    Manifest one = test::ReleaseOf("program bytes");
    ASSERT_TRUE(Parse(signer_.Sign(one))) << error_;
    EXPECT_EQ(parsed_.format, 1);
    EXPECT_EQ(parsed_.version, "0.6.0");
    EXPECT_EQ(parsed_.file, "Orbalune-0.6.0.exe");
    EXPECT_EQ(parsed_.size, 13u);
    EXPECT_EQ(parsed_.sha512, one.sha512);
    EXPECT_EQ(parsed_.notes, "Faster boards.");
    EXPECT_TRUE(parsed_.packs.empty());

    const Manifest two = TwoPackRelease();
    ASSERT_TRUE(Parse(signer_.Sign(two))) << error_;
    EXPECT_EQ(parsed_.format, 2);
    ASSERT_EQ(parsed_.packs.size(), 2u);
    EXPECT_EQ(parsed_.packs[1].name, "rudarera_art");
    EXPECT_EQ(parsed_.packs[1].version, 12);
    EXPECT_EQ(parsed_.packs[1].size, 5u);
    EXPECT_EQ(parsed_.packs[1].sha512, kOtherHash);

    Manifest twoWithoutPacks = one;
    twoWithoutPacks.format = 2;
    ASSERT_TRUE(Parse(signer_.Sign(twoWithoutPacks))) << error_;
    EXPECT_EQ(parsed_.format, 2);
    EXPECT_TRUE(parsed_.packs.empty());
}

TEST_F(ParseManifestTest, LineEndsAndBlankLinesDoNotMatter) {
    const std::string text = signer_.Sign(TwoPackRelease());
    std::string spread;
    // Each line end becomes three: a CRLF that ends the line, then a blank line ended by LF and
    // one ended by CRLF. The signature still fits, so it covers the fields and not the file's
    // bytes.
    for (char c : text) spread += c == '\n' ? std::string("\r\n\n\r\n") : std::string(1, c);
    ASSERT_TRUE(Parse("\n\n" + spread)) << error_;
    EXPECT_EQ(parsed_.packs.size(), 2u);
}

TEST_F(ParseManifestTest, EmptyNotesAndAnySizeUpToTheLimit) {
    Manifest manifest = test::ReleaseOf("x");
    manifest.notes = "";
    // The size need not be that of any real file here, because parsing has no file to compare it
    // with.
    manifest.size = kLargestFile;
    ASSERT_TRUE(Parse(signer_.Sign(manifest))) << error_;
    EXPECT_EQ(parsed_.size, kLargestFile);
    EXPECT_EQ(parsed_.notes, "");

    // An empty part inside a version is accepted, while the table of refusals below has a dot at
    // either end refused. The notes must come back with their spaces unchanged.
    manifest.version = "1..0";
    manifest.notes = "  spaced   notes  ";
    ASSERT_TRUE(Parse(signer_.Sign(manifest))) << error_;
    EXPECT_EQ(parsed_.version, "1..0");
    EXPECT_EQ(parsed_.notes, "  spaced   notes  ");
}

// The texts are edited after signing, so their signatures no longer fit. The errors expected are
// still those of the single fields, which shows that the fields are judged before the signature.
TEST_F(ParseManifestTest, RefusesBadFilesWithTheFirstProblem) {
    const std::string one = signer_.Sign(test::ReleaseOf("program bytes"));
    const std::string two = signer_.Sign(TwoPackRelease());
    // The pack line exactly as the signed file spells it, used both to find the line in the second
    // format and to slip it into a file of the first, where it has no place.
    const std::string packLine = "PACK rudarera_art 12 5 " + kOtherHash;
    // Many rows sit just past a limit: 536870913 is one more than 512 MiB, the 33-letter name and
    // the 21-character version are too long, and "SHA512 0" makes a hash of 129 digits. A pack
    // size of 13 digits fails as a bad line, whereas 536870913 is well formed and fails as a bad
    // size.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "the update information is not in the expected form"},
        {Replace(one, "UPDATE 1", "UPDATE 3"), "the update information is not in the expected form"},
        {Replace(one, "UPDATE 1", "update 1"), "the update information is not in the expected form"},
        {Replace(one, "NOTES ", packLine + "\nNOTES "), "the update information is not in the expected form"},
        {Replace(one, "SIG ", packLine + "\nSIG "), "the update information is not in the expected form"},
        {Replace(one, "VERSION ", "VERSION\t"), "the update information is not in the expected form"},
        {Replace(one, "FILE ", "FILE: "), "the update information is not in the expected form"},
        {Replace(one, "\nSIG ", "\nSIG: "), "the update information is not in the expected form"},
        {Replace(two, "PACK rudarera_art", "PACKS rudarera_art"), "the update information is not in the expected form"},
        {Replace(two, packLine, "PACK rudarera_art 12 5"), "bad data pack line"},
        {Replace(two, "rudarera_art", "Rudarera_art"), "bad data pack line"},
        {Replace(two, "rudarera_art 12", "rudarera_art 1234567"), "bad data pack line"},
        {Replace(two, "rudarera_art 12 5", "rudarera_art 12 1234567890123"), "bad data pack line"},
        {Replace(two, "rudarera_art 12 5", "rudarera_art 12 -5"), "bad data pack line"},
        {Replace(two, kOtherHash, kOtherHash.substr(1)), "bad data pack line"},
        {Replace(two, "rudarera_art", std::string(33, 'a')), "bad data pack line"},
        {Replace(two, "rudarera_art 12 5", "rudarera_art 12 0"), "bad data pack size"},
        {Replace(two, "rudarera_art 12 5", "rudarera_art 12 536870913"), "bad data pack size"},
        // Packs are looked at before the version.
        {Replace(Replace(two, "VERSION 0.6.0", "VERSION x"), packLine, "PACK a 1 1"), "bad data pack line"},
        {Replace(one, "VERSION 0.6.0", "VERSION  0.6.0"), "bad version"},
        {Replace(one, "VERSION 0.6.0", "VERSION .1.0"), "bad version"},
        {Replace(one, "VERSION 0.6.0", "VERSION 1.0."), "bad version"},
        {Replace(one, "VERSION 0.6.0", "VERSION 1.0b"), "bad version"},
        {Replace(one, "VERSION 0.6.0", "VERSION 123456789012345678901"), "bad version"},
        {Replace(one, "FILE Orbalune-0.6.0.exe", "FILE ../Orbalune.exe"), "bad file name"},
        {Replace(one, "FILE Orbalune-0.6.0.exe", "FILE Orbalune.zip"), "bad file name"},
        {Replace(one, "SIZE 13", "SIZE 0"), "bad size"},
        {Replace(one, "SIZE 13", "SIZE 536870913"), "bad size"},
        {Replace(one, "SIZE 13", "SIZE 1e3"), "bad size"},
        {Replace(one, "SIZE 13", "SIZE 1234567890123"), "bad size"},
        {Replace(one, "SHA512 ", "SHA512 0"), "bad hash"},
    };
    for (const auto& c : cases) {
        parsed_ = Manifest();
        // A marker that a refused file must leave in place: Parse may fill in the caller's
        // manifest only when it succeeds.
        parsed_.version = "untouched";
        EXPECT_FALSE(Parse(c.text)) << c.text;
        EXPECT_EQ(error_, c.error) << c.text;
        EXPECT_EQ(parsed_.version, "untouched") << c.text;
    }
}

TEST_F(ParseManifestTest, AHashInUpperCaseIsRefused) {
    Manifest manifest = test::ReleaseOf("program bytes");
    std::string upper = manifest.sha512;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Without a letter among its digits the hash would be the same in upper case, and the test
    // would prove nothing.
    ASSERT_NE(upper, manifest.sha512);
    manifest.sha512 = upper;
    // The signature is made over the upper-case hash, so it fits; the spelling of the hash is the
    // sole reason for the refusal.
    EXPECT_FALSE(Parse(signer_.Sign(manifest)));
    EXPECT_EQ(error_, "bad hash");
}

TEST_F(ParseManifestTest, OnlyTheSignedTextUnderTheRightKeyIsTrusted) {
    const Manifest release = TwoPackRelease();
    const std::string text = signer_.Sign(release);
    // Keeps format 2 with an empty pack list. Its last use below changes just the format number
    // after signing, which must break the signature.
    Manifest twoWithoutPacks = release;
    twoWithoutPacks.packs.clear();
    // A signature of 64 bytes has 512 bits; at 5 bits a symbol that takes 103 symbols, with 3 bits
    // to spare.
    const std::string signature = text.substr(text.find("SIG ") + 4, 103);
    const std::string unsignedPart = text.substr(0, text.find("SIG "));
    std::string grouped;
    // Puts a hyphen before the symbols at 8, 16 and so on up to 96, so twelve hyphens that the
    // reader has to skip.
    for (std::size_t i = 0; i < signature.size(); ++i) grouped += (i && i % 8 == 0 ? "-" : "") + signature.substr(i, 1);
    std::string lower;
    for (char c : signature) lower += char(std::tolower(static_cast<unsigned char>(c)));

    // The first three rows change only the look of the signature: grouping, blanks and letter
    // case. The next three damage it, with 102 symbols, with 104 and with a U at the end. The last
    // three leave it whole and change the signed fields. All six refusals give the same message,
    // so a malformed signature is reported like a wrong one.
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {unsignedPart + "SIG " + grouped + "\n", true},
        {unsignedPart + "SIG  " + signature.substr(0, 50) + " \t " + signature.substr(50) + "\n", true},
        {unsignedPart + "SIG " + lower + "\n", true},
        {unsignedPart + "SIG " + signature.substr(1) + "\n", false},
        {unsignedPart + "SIG " + signature + "0\n", false},
        {unsignedPart + "SIG " + signature.substr(0, 102) + "U\n", false},
        {Replace(text, "Faster boards.", "Faster boards!"), false},
        {Replace(text, "rudarera_art 12", "rudarera_art 13"), false},
        {Replace(signer_.Sign(twoWithoutPacks), "UPDATE 2", "UPDATE 1"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(error_, "the update is not signed by Vesk Games") << c.text;
        }
    }

    // TestSigner uses a fixed seed, so this key equals the fixture's until one bit of it is
    // flipped.
    TestSigner other;
    other.publicKey[0] ^= 1;
    EXPECT_FALSE(ParseManifest(text, other.publicKey, parsed_, error_));
    EXPECT_EQ(error_, "the update is not signed by Vesk Games");
    EXPECT_FALSE(ParseManifest(text, BuiltInPublicKey(), parsed_, error_));
}

TEST_F(ParseManifestTest, OneSignatureFitsOneReleaseOnly) {
    // A release that lists a pack, rewritten so that the pack rides in the notes instead:
    // both spell the same signed text, so notes holding the separator are refused.
    const Manifest release = TwoPackRelease();
    const std::string text = signer_.Sign(release);
    // Includes the line end, so that taking the pack out leaves no blank line behind.
    const std::string lastPack = "PACK rudarera_art 12 5 " + kOtherHash + "\n";
    const std::string moved = Replace(Replace(text, lastPack, ""), "NOTES Faster boards.",
                                      "NOTES Faster boards.|PACK:rudarera_art:12:5:" + kOtherHash);
    EXPECT_FALSE(Parse(moved));
    EXPECT_EQ(error_, "bad notes");

    // Notes of the first format, which lists no packs, may hold anything on their line.
    Manifest one = test::ReleaseOf("program bytes");
    one.notes = "Fixes|PACK:the boards";
    ASSERT_TRUE(Parse(signer_.Sign(one))) << error_;
    EXPECT_EQ(parsed_.notes, one.notes);

    // A pack named twice is refused, whichever copy would have counted.
    Manifest twice = TwoPackRelease();
    // The second entry has another version, size and hash, and the signature covers both entries,
    // so the repeated name alone causes the refusal.
    twice.packs.push_back({"rudarera_core", 3, 7, kOtherHash});
    EXPECT_FALSE(Parse(signer_.Sign(twice)));
    EXPECT_EQ(error_, "the same data pack is listed twice");
}

TEST(SignedText, NamesTheProductAndEveryField) {
    Manifest manifest = TwoPackRelease();
    // Leaves just the first pack. The expected text pins the order of the fields, the bars between
    // them and the colons within a pack; changing any of these would make signatures already given
    // out stop fitting.
    manifest.packs.resize(1);
    EXPECT_EQ(SignedText(manifest), "GAME-UPDATE|2|0.6.0|Orbalune-0.6.0.exe|13|" + manifest.sha512 +
                                        "|Faster boards.|PACK:rudarera_core:2:1000:" + kHash);
}

TEST(DecodeSignature, ReadsLookAlikesAndRefusesSpareBits) {
    Signature signature;
    // Cut to a byte this gives 11, 48, 85 and so on. As 37 is odd, all 64 values differ, so a byte
    // in the wrong place would show.
    for (std::size_t i = 0; i < signature.size(); ++i) signature[i] = std::uint8_t(i * 37 + 11);
    const std::string text = EncodeSignature(signature);
    ASSERT_EQ(text.size(), 103u);
    Signature back{};
    ASSERT_TRUE(DecodeSignature(text, back));
    EXPECT_EQ(back, signature);

    Signature zero{};
    const std::string zeros = EncodeSignature(zero);
    EXPECT_EQ(zeros, std::string(103, '0'));
    // Capital and small O both read as zero: 51 and 52 of them make up the 103 symbols.
    ASSERT_TRUE(DecodeSignature(std::string(51, 'O') + std::string(52, 'o'), back));
    EXPECT_EQ(back, zero);
    ASSERT_TRUE(DecodeSignature(std::string(102, '0') + "0", back));
    // The last symbol carries the last bit and three spare bits, which must be zero.
    EXPECT_TRUE(DecodeSignature(std::string(102, '0') + "8", back));  // 01000: bit 511 alone
    // The first 102 symbols carry 510 bits, which leaves the last two bits of byte 63 to the final
    // symbol.
    EXPECT_EQ(back[63], 0x01);
    EXPECT_TRUE(DecodeSignature(std::string(102, '0') + "G", back));  // 10000: bit 510 alone
    EXPECT_EQ(back[63], 0x02);
    // "4" is 00100 and "1" is 00001, the highest and the lowest of the three spare bits. If they
    // were let through, several texts would decode to the same signature.
    EXPECT_FALSE(DecodeSignature(std::string(102, '0') + "4", back));
    EXPECT_FALSE(DecodeSignature(std::string(102, '0') + "1", back));
    // I and L read as 1 and land in the spare bits here.
    EXPECT_FALSE(DecodeSignature(std::string(102, '0') + "L", back));
    EXPECT_TRUE(DecodeSignature("I" + std::string(102, '0'), back));
    // The first symbol fills the top five bits of byte 0, so a value of 1 gives 00001000.
    EXPECT_EQ(back[0], 0x08);
}

TEST(CompareVersions, ComparesPartByPart) {
    // Parts compare as numbers, so 0.10 is above 0.9. Missing and empty parts count as zero: "1.2"
    // equals "1.2.0" and "1..2" equals "1.0.2". A letter doesn't stop the comparison either, as
    // "2b" equals "20".
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"0.10", "0.9", 1},  {"1.2", "1.2.0", 0}, {"1", "1.0.1", -1}, {"0.5.0", "0.5.0", 0},
        {"2b", "20", 0},     {"", "0", 0},        {"1..2", "1.0.2", 0}, {"0.4.9", "0.5", -1},
        {"10.0", "9.99", 1}, {"1.0.0.1", "1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // The swapped call must give the exact negative, so the result has to be -1, 0 or 1 and
        // not just any number of the right sign.
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(IsInstallerName, AcceptsOnlyPlainExecutableNames) {
    // The longest name accepted has 100 characters, 96 and the four of ".exe"; 101 are refused.
    // The ending may be in capitals, but a leading dot, two dots in a row, blanks, either kind of
    // slash and a trailing line end are refused.
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"Game-1.2_x.EXE", true}, {"g.exe", true},        {".game.exe", false},    {"a..b.exe", false},
        {"game.zip", false},      {"g.ex", false},        {"my game.exe", false},  {"dir\\game.exe", false},
        {"dir/game.exe", false},  {".exe", false},        {std::string(96, 'a') + ".exe", true},
        {std::string(97, 'a') + ".exe", false},           {"game.exe\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsInstallerName(c.name), c.ok) << c.name;
}

TEST(ManifestName, IsTheGameIdFollowedByLatest) {
    EXPECT_EQ(ManifestName(), "game_latest.txt");
    // The base ends with a slash, so a file name can follow it directly.
    EXPECT_EQ(DownloadBase(), "https://veskgames.com/downloads/game/");
}

}  // namespace
}  // namespace vesk::update
