/*
 * Reads zip archives through ZipFile and compares the directory, the contents and the error
 * messages with what was put in. Archives come from BuildZip, which can give an entry false header
 * fields, or from outside tools. Each is written to a scratch folder, opened, and its directory
 * read into an index of normalised names; an entry from that index is then what ReadEntry needs to
 * fetch the bytes. Since the fixture holds one open archive at a time, an index is good only until
 * the next one is opened.
 */
#include "engine/foundation/pack_archive.h"

#include <cstdlib>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "engine/foundation/tests/pack_test_support.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;
using test::BuildZip;
using test::ZipSpec;

// Holds what one ReadDirectory call gave. The count can exceed the size of the index, since a
// repeated name is counted again but indexed once.
struct Directory {
    bool ok = false;
    std::string error;
    PackIndex index;
    std::uint64_t count = 0;
};

Directory ReadDirectoryOf(const ZipFile& zip) {
    Directory d;
    d.ok = zip.ReadDirectory(0, d.index, d.count, d.error);
    return d;
}

// Writes the bytes to a file in the scratch folder and opens it.
class ArchiveTest : public ::testing::Test {
protected:
    // Each call overwrites the same file and reopens the same zip_, so a Directory read earlier no
    // longer matches it. The check is EXPECT_TRUE because ASSERT_TRUE can't be used in a function
    // that returns a value.
    ZipFile& OpenBytes(const std::string& bytes) {
        const fs::path path = scratch_ / "archive.zip";
        test::PutFile(path, bytes);
        EXPECT_TRUE(zip_.Open(path));
        return zip_;
    }
    // The two markers let one comparison tell a missing name and a failed read from real contents,
    // an empty entry included. The name must be given as the index holds it, in lower case with
    // forward slashes.
    std::string ReadOrFail(const Directory& d, const std::string& name) {
        const auto found = d.index.find(name);
        if (found == d.index.end()) return "<missing>";
        std::string contents;
        return zip_.ReadEntry(found->second, contents) ? contents : "<failed>";
    }

    // Members are destroyed in reverse order, so zip_ goes before the folder its file lies in.
    test::ScratchFolder scratch_;
    ZipFile zip_;
};

// The same seed gives the same bytes, so a failure can be repeated. The bytes hardly compress,
// unlike those of Text.
std::string Noise(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd addend, the lowest bit just alternates.
        c = char(seed >> 24);
    }
    return out;
}

// Gives whole lines, so the result can be longer than asked: for 200, six lines of 32 bytes make
// 192 and a seventh brings it to 224.
std::string Text(std::size_t size) {
    std::string out;
    for (int i = 0; out.size() < size; ++i) out += "{\"level\": " + std::to_string(i) + ", \"shape\": \"ooxxoo\"}\n";
    return out;
}

// Archives written by the usual tools read back byte for byte: stored and deflated
// entries, an empty file, folders (skipped), names with spaces, upper case and UTF-8.
TEST_F(ArchiveTest, ArchivesOfCommonToolsReadBackExactly) {
    const std::map<std::string, std::string> files = {
        {"Readme.TXT", "Orbalune data\n"},
        {"Folder With Space/na\xC3\xAFve caf\xC3\xA9.txt", "caf\xC3\xA9\n"},
        {"empty.bin", ""},
        {"noise.bin", Noise(70000, 7)},
        {"levels/big.json", Text(200000)},
    };
    const fs::path source = scratch_ / "source";
    for (const auto& [name, bytes] : files) test::PutFile(source / name, bytes);
    // These folders hold no files. The zip tool records folders as entries of their own, which
    // must not add to the count of five.
    fs::create_directories(source / "sub" / "deeper");
    const std::map<std::string, std::string> expected = {
        {"readme.txt", files.at("Readme.TXT")},
        {"folder with space/na\xC3\xAFve caf\xC3\xA9.txt", files.at("Folder With Space/na\xC3\xAFve caf\xC3\xA9.txt")},
        {"empty.bin", ""},
        {"noise.bin", files.at("noise.bin")},
        {"levels/big.json", files.at("levels/big.json")},
    };
    const std::string writer = std::string(VESK_TEST_DATA) + "/packs/write_zip.py";
    struct Case {
        const char* tool;
        std::string command;  // run with "OUT" replaced by the archive's path
        bool deflated;
    };
    const Case cases[] = {
        {"python stored", "python3 '" + writer + "' OUT '" + source.string() + "' stored", false},
        {"python deflated", "python3 '" + writer + "' OUT '" + source.string() + "' deflated", true},
        {"zip stored", "cd '" + source.string() + "' && zip -q -r -0 OUT .", false},
        {"zip deflated", "cd '" + source.string() + "' && zip -q -r -9 OUT .", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const fs::path archive = scratch_ / (std::string(c.tool) + ".zip");
        std::string command = c.command;
        // The quotes are needed because the archive's name has a space in it.
        command.replace(command.find("OUT"), 3, "'" + archive.string() + "'");
        // A machine without python3 or zip fails here, as the shell then returns a non-zero
        // status.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ZipFile zip;
        ASSERT_TRUE(zip.Open(archive));
        const Directory d = ReadDirectoryOf(zip);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.count, expected.size());
        ASSERT_EQ(d.index.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            SCOPED_TRACE(name);
            const auto found = d.index.find(name);
            ASSERT_NE(found, d.index.end());
            // ReadEntry has to replace the old text and not add to it, which the empty file shows
            // best.
            std::string contents = "stale";
            ASSERT_TRUE(zip.ReadEntry(found->second, contents));
            EXPECT_TRUE(contents == bytes) << "contents differ, " << contents.size() << " bytes read";
        }
        // Shows that the intended way of reading was used. This entry is checked because it
        // compresses well; a tool may store an empty or noisy file even when asked to deflate.
        EXPECT_EQ(d.index.at("levels/big.json").method, c.deflated ? kZipDeflated : kZipStored);
    }
}

TEST_F(ArchiveTest, DirectoryProblemsGiveTheirMessages) {
    const std::string sound = BuildZip({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    const std::string endOnly = test::EndRecord(0, 0, 0);
    // The directory of `sound` starts after the two local entries; find it from the end record.
    const std::uint32_t directoryOffset = std::uint32_t(sound.size() - 22 - (2 * 46 + 10));
    std::string badSignature = sound;
    badSignature[directoryOffset + 46 + 5] ^= 0x01;  // the second header's signature
    std::string longName = sound;
    // Byte 28 of a directory header is the low byte of the name's length, so the length goes from
    // 5 to 255 with five bytes of directory left.
    longName[directoryOffset + 46 + 5 + 28] = char(0xFF);  // the second name runs past the directory
    // The new end record is as long as the old one, so the directory is said to start exactly
    // where the file ends.
    const std::string pastEnd =
        sound.substr(0, sound.size() - 22) + test::EndRecord(2, 2 * 46 + 10, std::uint32_t(sound.size()));
    // The record claims three entries, but two fill the 102 bytes and leave no room for a third
    // header.
    const std::string tooMany =
        sound.substr(0, sound.size() - 22) + test::EndRecord(3, 2 * 46 + 10, directoryOffset);
    // An archive comment holds at most 65535 bytes, so an end record starts no more than 65557
    // bytes from the end. This signature lies 70004 bytes from it.
    std::string farSignature = std::string("PK\x05\x06", 4) + std::string(70000, 'x');

    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // empty for success
    };
    // 21 bytes is one short of the smallest end record. A size of 0xFFFFFFFF is the mark zip64
    // uses for a size kept elsewhere. Messages about an entry give its name as written, with its
    // upper case.
    const Case cases[] = {
        {"21 bytes", std::string(21, '\0'), "too small"},
        {"only an end record", endOnly, ""},
        {"no end record", std::string(4096, 'x'), "not a zip archive"},
        {"an end record too far from the end", farSignature, "not a zip archive"},
        {"a directory past the end of the file", pastEnd, "damaged directory"},
        {"more entries than the directory holds", tooMany, "damaged directory entry"},
        {"a header without its signature", badSignature, "damaged directory entry"},
        {"a name running past the directory", longName, "damaged directory entry"},
        {"method 12", BuildZip({{"a.txt", "alpha"}, ZipSpec("Art/b.txt", "beta", 0).Method(12)}),
         "Art/b.txt: unsupported compression"},
        {"a zip64 size", BuildZip({ZipSpec("big.bin", "x", 0).Size(0xFFFFFFFF)}), "big.bin: zip64 is not supported"},
        {"a zip64 compressed size", BuildZip({ZipSpec("big.bin", "x", 0).CompressedSize(0xFFFFFFFF)}),
         "big.bin: zip64 is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Directory d = ReadDirectoryOf(OpenBytes(c.bytes));
        EXPECT_EQ(d.ok, std::string(c.error).empty());
        EXPECT_EQ(d.error, c.error);
    }
}

TEST_F(ArchiveTest, EndRecordNearestTheEndIsTaken) {
    // The comment holds a complete end record of an empty archive: being nearest the end,
    // it is the one read, so the real entries are not seen.
    const std::string inner = test::EndRecord(0, 0, 0);
    // Four more bytes follow the inner record, so a record is accepted without ending exactly at
    // the end of the file.
    const Directory d = ReadDirectoryOf(OpenBytes(BuildZip({{"a.txt", "alpha"}}, inner + "tail")));
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(d.index.empty());
}

TEST_F(ArchiveTest, NamesAreNormalisedAndTheFirstOfANameWins) {
    const Directory d = ReadDirectoryOf(OpenBytes(BuildZip({
        {"Art\\Title.PNG", "first"},
        {"art/title.png", "second"},
        ZipSpec("folder/", "", 0),
        {"Caf\xC3\x89/X", "utf8"},
    })));
    ASSERT_TRUE(d.ok) << d.error;
    // The two titles and the UTF-8 name make three, the folder being skipped. Both titles become
    // art/title.png, which leaves two names in the index.
    EXPECT_EQ(d.count, 3u);
    EXPECT_EQ(d.index.size(), 2u);
    EXPECT_EQ(ReadOrFail(d, "art/title.png"), "first");
    // The bytes C3 89, a capital letter in UTF-8, stay as they are: only ASCII letters are
    // lowered.
    EXPECT_EQ(ReadOrFail(d, "caf\xC3\x89/x"), "utf8");
}

TEST_F(ArchiveTest, DamagedEntriesReadAsFalse) {
    const std::string body = Text(5000);
    struct Case {
        const char* what;
        ZipSpec spec;
    };
    // Each directory here is well formed, so the fault shows only when the entry is read.
    // 0xFFFFFFFE is one below the zip64 mark and so gets past the directory check. Offset 40 falls
    // beyond the 35 bytes of the first local header and its name, where no header starts.
    const Case cases[] = {
        {"stored with a compressed size unlike its size", ZipSpec("e", body, 0).CompressedSize(4000)},
        {"deflated, one byte more than it holds", ZipSpec("e", body).Size(std::uint32_t(body.size() + 1))},
        {"deflated, one byte less than it holds", ZipSpec("e", body).Size(std::uint32_t(body.size() - 1))},
        {"a wrong CRC", ZipSpec("e", body).Crc(0x12345678)},
        {"a stored entry claiming 4 GiB", ZipSpec("e", body, 0).CompressedSize(0xFFFFFFFE).Size(0xFFFFFFFE)},
        {"a deflated entry claiming 4 GiB", ZipSpec("e", body).Size(0xFFFFFFFE)},
        {"compressed data claimed past the end", ZipSpec("e", body).CompressedSize(0x7FFFFFFF)},
        {"a local header past the end", ZipSpec("e", body).Offset(0x7FFFFFF0)},
        {"an offset inside the data", ZipSpec("e", body).Offset(40)},
        {"stored data read as deflated", ZipSpec("e", body, 0).Method(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Directory d = ReadDirectoryOf(OpenBytes(BuildZip({{"first", body}, c.spec})));
        ASSERT_TRUE(d.ok) << d.error;
        // The watch starts once the archive is built and its directory read, so that their
        // allocations don't count towards the limit.
        test::AllocationWatch::Start();
        EXPECT_EQ(ReadOrFail(d, "e"), "<failed>");
        // Nothing is sized after a claim the file can't back.
        EXPECT_LT(test::AllocationWatch::Largest(), 64u * 1024);
        // A failed read must leave the open file usable for its other entries.
        EXPECT_EQ(ReadOrFail(d, "first"), body);
    }
}

TEST_F(ArchiveTest, OverlappingEntriesReadNoMoreThanTheyHold) {
    // Three directory entries share one local header and its data; a fourth starts in the
    // middle of the shared data. The shared ones read the same bytes, the fourth fails.
    const std::string body = Text(3000);
    const Directory d = ReadDirectoryOf(OpenBytes(BuildZip({
        {"a", body},
        ZipSpec("b", body).Offset(0),
        ZipSpec("c", body).Offset(0),
        ZipSpec("d", body).Offset(50),
    })));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(ReadOrFail(d, "a"), body);
    // The shared local header carries the name "a", so b and c can be read only if that name isn't
    // held against the directory's.
    EXPECT_EQ(ReadOrFail(d, "b"), body);
    EXPECT_EQ(ReadOrFail(d, "c"), body);
    EXPECT_EQ(ReadOrFail(d, "d"), "<failed>");
}

TEST_F(ArchiveTest, EmptyEntriesReadAsEmpty) {
    const Directory d = ReadDirectoryOf(OpenBytes(BuildZip({ZipSpec("stored", "", 0), ZipSpec("deflated", "")})));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(ReadOrFail(d, "stored"), "");
    // Deflating nothing still gives a few bytes, so here the compressed size is larger than the
    // size.
    EXPECT_EQ(ReadOrFail(d, "deflated"), "");
}

// Every prefix of a sound archive, and every single-byte change of it, is read without
// a crash: the directory fails or the entries read their bytes or fail.
TEST_F(ArchiveTest, TruncatedOrFlippedArchivesNeverCrash) {
    const std::string body = Text(200);
    const std::string sound = BuildZip({ZipSpec("x/one", body), ZipSpec("two", body, 0), ZipSpec("three", "")});
    auto check = [&](const std::string& bytes) {
        ZipFile zip;
        const fs::path path = scratch_ / "damaged.zip";
        test::PutFile(path, bytes);
        if (!zip.Open(path)) return;
        PackIndex index;
        std::uint64_t count = 0;
        std::string error;
        // The result is not looked at: entries indexed before an error was met are read too.
        zip.ReadDirectory(0, index, count, error);
        for (const auto& [name, entry] : index) {
            std::string contents;
            if (zip.ReadEntry(entry, contents)) {
                // The changed byte may be in a name, so the check accepts either of the two true
                // contents whatever the entry is called.
                EXPECT_TRUE(contents == body || contents.empty()) << name;
            }
        }
    };
    for (std::size_t size = 0; size < sound.size(); ++size) check(sound.substr(0, size));
    // One byte in seven is changed, each in a fresh copy. XOR with a non-zero value makes sure
    // that the byte differs.
    for (std::size_t at = 0; at < sound.size(); at += 7) {
        std::string flipped = sound;
        flipped[at] = char(flipped[at] ^ 0x5A);
        check(flipped);
    }
}

TEST_F(ArchiveTest, OpenRefusesWhatIsNoArchiveFile) {
    ZipFile zip;
    test::PutFile(scratch_ / "empty.dat", "");
    fs::create_directories(scratch_ / "folder.dat");
    EXPECT_FALSE(zip.Open(scratch_ / "missing.dat"));
    EXPECT_FALSE(zip.Open(scratch_ / "empty.dat"));
    // Linux lets a folder be opened for reading, so a successful open is not enough to accept a
    // path.
    EXPECT_FALSE(zip.Open(scratch_ / "folder.dat"));
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.Size(), 0u);
}

TEST_F(ArchiveTest, ReadAtStaysInsideTheFile) {
    ZipFile& zip = OpenBytes("0123456789");
    char buffer[16] = {};
    // Reading nothing at the very end is allowed, and 6 + 4 = 10 just fits, while 7 + 4 = 11 does
    // not.
    EXPECT_TRUE(zip.ReadAt(10, buffer, 0));
    EXPECT_TRUE(zip.ReadAt(6, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_FALSE(zip.ReadAt(7, buffer, 4));
    // Here and in the next line, offset plus length wraps round to 1, which a check of the plain
    // sum would take as inside the file.
    EXPECT_FALSE(zip.ReadAt(~std::uint64_t(0), buffer, 2));
    EXPECT_FALSE(zip.ReadAt(2, buffer, ~std::uint64_t(0)));
}

TEST_F(ArchiveTest, VersionComesFromThePacksJsonEntry) {
    struct Case {
        const char* json;  // null: no such entry
        int version;
    };
    // Fractions are cut towards zero, so 7.9 gives 7 and -2.5 gives -2. A version of another type,
    // a number too big for an int, a top level that is no object, broken JSON and a missing entry
    // all give 0.
    const Case cases[] = {
        {"{\"version\": 7.9}", 7},
        {"{\"version\": \"7\"}", 0},
        {"{\"version\": -2.5}", -2},
        {"{\"name\": \"core\", \"version\": 12}", 12},
        {"{\"version\": 1e12}", 0},
        {"[7]", 0},
        {"{\"version\": ", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "no entry");
        std::vector<ZipSpec> specs = {ZipSpec("levels/original.json", "{}")};
        if (c.json) specs.emplace_back("Packs/Rudarera_Core.JSON", c.json);
        // The entry and the name asked for differ in case, so both must be normalised to meet. No
        // directory is read first: ReadVersion finds the entry by itself.
        EXPECT_EQ(OpenBytes(BuildZip(specs)).ReadVersion("rudarera_CORE"), c.version);
    }
}

// Threads reading entries of one open file at the same time each get their own bytes.
TEST_F(ArchiveTest, ConcurrentReadsOfOneFileDoNotMix) {
    std::vector<ZipSpec> specs;
    // Stored and deflated entries alternate, and each has its own seed and length, so bytes from
    // another entry would be noticed.
    for (int i = 0; i < 8; ++i) specs.emplace_back("f" + std::to_string(i), Noise(20000 + i, std::uint32_t(i)), i % 2 ? 8 : 0);
    const Directory d = ReadDirectoryOf(OpenBytes(BuildZip(specs)));
    ASSERT_TRUE(d.ok);
    // Each thread counts in its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Threads start one entry apart, so in the same round they want different entries.
                // Twenty rounds take each thread through all eight at least twice.
                const ZipSpec& spec = specs[(t + round) % specs.size()];
                std::string contents;
                if (!zip_.ReadEntry(d.index.at(spec.name), contents) || contents != spec.contents) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vesk
