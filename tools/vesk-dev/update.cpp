// vesk-dev update: the web client, the signed update information, downloads and the
// executable swap, as the game uses them, from the command line. It also makes and signs
// update information, as whoever publishes a release does.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/files.h"
#include "engine/foundation/user_folders.h"
#include "engine/update/http.h"
#include "engine/update/install.h"
#include "engine/update/manifest.h"
#include "engine/update/manifest_writer.h"
#include "engine/update/updater.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

namespace fs = std::filesystem;

// Works both ends of a release from the command line. For a publisher, keygen stores a seed, and
// sign turns it into a key pair, measures the files, signs the manifest and parses it back before
// printing it. For a player, SourceFor turns a folder or address into a source, ReadRelease
// fetches the manifest through it, and FetchRelease then downloads packs and program. Run checks
// the number of arguments except for check and fetch, where ReadRelease does so once "--key" is
// gone. Wrong usage returns 2; install returns the installer's own result.
constexpr const char* kUsage =
    "vesk-dev update get URL [CAP]                       one web request: status, headers and body size\n"
    "vesk-dev update check DIR|URL [--key HEX]           read and verify the update information of a folder or site\n"
    "vesk-dev update fetch DIR|URL TARGET [--key HEX]    download the release's packs and program into TARGET\n"
    "vesk-dev update verify FILE SHA512                  whether a file has the SHA-512\n"
    "vesk-dev update keygen SEEDFILE                     make a signing key (its seed, private), print the public key\n"
    "vesk-dev update sign SEEDFILE VERSION PROGRAM NOTES [NAME:VERSION:FILE ...]\n"
    "                                                    print signed update information for a release\n"
    "vesk-dev update install PROGRAM NEWFILE             swap a new program in beside PROGRAM\n"
    "vesk-dev update remove-old PROGRAM                  delete PROGRAM's old copies";

int Usage() {
    std::fprintf(stderr, "usage:\n%s\n", kUsage);
    return 2;
}

// Two lower-case digits a byte, with a leading zero where needed: 10 gives "0a". The buffer's
// third char is for the terminator snprintf writes.
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    std::string hex;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
    }
    return hex;
}

// Takes exactly two digits for each byte, so a 32-byte key needs 64. There's no set of characters
// to skip, so a space or a colon makes it fail, and the length test makes sure that the array was
// filled completely.
template <std::size_t N>
bool FromHex(std::string_view hex, std::array<std::uint8_t, N>& out) {
    std::size_t length = 0;
    return hex.size() == N * 2 &&
           sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &length, nullptr) == 0 && length == N;
}

// rfind from position 0 can match only at the start, so this is a prefix test. It tells upper from
// lower case.
bool IsAddress(const std::string& text) { return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0; }

// The source a folder or an address names; an address is the folder of the game's files.
bool SourceFor(const std::string& where, const std::string& keyHex, updater::Source& source) {
    // Starts from the current source, so whatever isn't replaced below stays as it is, the key
    // included when none was given.
    source = updater::CurrentSource();
    if (IsAddress(where)) {
        // The current source may name a local folder; it's emptied so that the address is what
        // counts.
        source.localFolder.clear();
        // The base has to end in a slash: ".../game" becomes ".../game/", and one that has it is
        // kept. back() has a character to read, since IsAddress found a prefix.
        source.base = where.back() == '/' ? where : where + "/";
        source.allowLocalHttp = CheckHttpUrl(where);
        source.host = where;
    } else {
        source.localFolder = where;
        source.variable = where;
    }
    if (!keyHex.empty() && !FromHex(keyHex, source.key)) {
        std::fprintf(stderr, "vesk-dev: the key must be 64 hexadecimal digits\n");
        return false;
    }
    return true;
}

// Splits "--key HEX" off the arguments.
bool TakeKey(Args& args, std::string& key) {
    // Finds the option wherever it stands and removes both words, so callers can count and index
    // the rest: DIR --key HEX TARGET becomes DIR TARGET. Without the option the key is left as it
    // was, which is no failure; only a "--key" with nothing after it is.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--key") continue;
        if (i + 1 >= args.size()) return false;
        key = args[i + 1];
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        return true;
    }
    return true;
}

void Print(const update::Manifest& release) {
    std::printf("format   %d\nversion  %s\nfile     %s\nsize     %llu\nsha512   %s\nnotes    %s\n", release.format,
                release.version.c_str(), release.file.c_str(), (unsigned long long)release.size,
                release.sha512.c_str(), release.notes.c_str());
    for (const update::PackFile& pack : release.packs) {
        std::printf("pack     %s %d %llu %s\n", pack.name.c_str(), pack.version, (unsigned long long)pack.size,
                    pack.sha512.c_str());
    }
}

bool Fetch(const updater::Source& source, update::Manifest& release) {
    std::string error;
    if (updater::FetchManifest(source, release, error)) return true;
    std::fprintf(stderr, "vesk-dev: %s\n", error.c_str());
    return false;
}

// Prints the outcome of a failed request as well, since that's what one wants to look at. The body
// is only counted, not shown, and the return code follows the client's ok flag.
int Get(const Args& args) {
    HttpOptions options;
    options.allowLocalHttp = CheckHttpUrl(args[0]);
    if (args.size() > 1) options.cap = std::stoull(args[1]);
    const HttpResult result = HttpPerform("GET", args[0], {}, options);
    std::printf("ok %s\nstatus %d\nkind %d\nerror %s\nbody %zu bytes\n", result.ok ? "yes" : "no", result.status,
                int(result.kind), result.error.c_str(), result.body.size());
    std::fputs(result.headers.c_str(), stdout);
    return result.ok ? 0 : 1;
}

// Reads "DIR|URL [--key HEX]" and the further arguments the command takes, then fetches and
// verifies the release; 0 when it did, else the exit code.
int ReadRelease(Args& args, std::size_t count, updater::Source& source, update::Manifest& release) {
    std::string key;
    // The key comes off first, so count covers the plain arguments alone: 1 for check, 2 for
    // fetch.
    if (!TakeKey(args, key) || args.size() != count) return Usage();
    if (!SourceFor(args[0], key, source)) return 2;
    return Fetch(source, release) ? 0 : 1;
}

// Takes its own copy of the arguments, because TakeKey erases from them. FetchRelease does the
// same.
int Check(Args args) {
    updater::Source source;
    update::Manifest release;
    if (const int failed = ReadRelease(args, 1, source, release)) return failed;
    Print(release);
    // Needs no test of its own: ReadRelease gives 0 only after FetchManifest has accepted the
    // release.
    std::printf("signed   yes\n");
    return 0;
}

int FetchRelease(Args args) {
    updater::Source source;
    update::Manifest release;
    if (const int failed = ReadRelease(args, 2, source, release)) return failed;
    const fs::path target = MakeFolder(args[1]);
    std::string error;
    // Goes through the packs PacksToFetch picks for this target, which may be none. The first
    // failure ends the command before the program is fetched, and packs downloaded earlier aren't
    // removed here.
    for (const update::PackFile& pack : updater::PacksToFetch(release, {target})) {
        if (!updater::DownloadPack(source, pack, target, {}, error)) {
            std::fprintf(stderr, "vesk-dev: %s\n", error.c_str());
            return 1;
        }
        std::printf("pack %s\n", (target / (pack.name + ".dat.new")).c_str());
    }
    // Download takes a progress value and a cancel flag. Nothing here reads the one or sets the
    // other, so the download runs until it's finished or fails.
    std::atomic<float> progress{0};
    std::atomic<bool> cancel{false};
    fs::path program;
    if (!updater::Download(source, "program", release, target, progress, cancel, program, error)) {
        std::fprintf(stderr, "vesk-dev: %s\n", error.c_str());
        return 1;
    }
    std::printf("program %s\n", program.c_str());
    return 0;
}

// Loads a seed file and derives both keys from it. Line ends are stripped first, because keygen
// ends the file with one and FromHex accepts exactly 64 characters.
bool ReadSeed(const std::string& file, update::PublicKey& publicKey, update::SecretKey& secretKey) {
    std::string text;
    std::array<std::uint8_t, 32> seed{};
    if (!ReadLooseFile(file, text)) {
        std::fprintf(stderr, "vesk-dev: can't read %s\n", file.c_str());
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // sodium_init gives 0 the first time and 1 when the library is already set up; only a negative
    // value is a failure.
    if (!FromHex(text, seed) || sodium_init() < 0) {
        std::fprintf(stderr, "vesk-dev: %s doesn't hold a key's 64 hexadecimal digits\n", file.c_str());
        return false;
    }
    update::KeyPairFromSeed(seed, publicKey, secretKey);
    // sodium_memzero is used because a compiler may drop an ordinary memset on an array that isn't
    // read again.
    sodium_memzero(seed.data(), seed.size());
    return true;
}

int KeyGen(const Args& args) {
    // libsodium has to be set up before random bytes are drawn from it.
    if (sodium_init() < 0) return 1;
    std::array<std::uint8_t, 32> seed{};
    randombytes_buf(seed.data(), seed.size());
    // An existing file is refused before any write is tried, since replacing a seed would lose the
    // key made from it. Mode 0600 lets only the owner read or write it.
    if (fs::exists(args[0]) || !WriteFileAtomic(args[0], Hex(seed.data(), seed.size()) + "\n", 0600)) {
        std::fprintf(stderr, "vesk-dev: won't write %s (it exists or can't be written)\n", args[0].c_str());
        return 1;
    }
    update::PublicKey publicKey;
    update::SecretKey secretKey;
    update::KeyPairFromSeed(seed, publicKey, secretKey);
    sodium_memzero(seed.data(), seed.size());
    sodium_memzero(secretKey.data(), secretKey.size());
    // Only the public key is printed; the private half stays in the seed file, from which ReadSeed
    // can derive both again.
    std::printf("%s\n", Hex(publicKey.data(), publicKey.size()).c_str());
    return 0;
}

// The size and SHA-512 of a file; false with a message when it can't be read.
// The size and SHA-512 of a release's file, read in pieces: a program built with the
// sanitizers is larger than any file the game itself reads whole.
bool Measure(const std::string& file, std::uint64_t& size, std::string& sha512) {
    std::ifstream in(file, std::ios::binary);
    // On some systems opening a directory as a stream succeeds, so it's ruled out by name.
    if (!in || fs::is_directory(file)) {
        std::fprintf(stderr, "vesk-dev: can't read %s\n", file.c_str());
        return false;
    }
    crypto_hash_sha512_state sha;
    crypto_hash_sha512_init(&sha);
    std::vector<char> piece(1 << 20);
    size = 0;
    // The last read usually comes up short and fails the stream though it did deliver bytes, so
    // gcount is asked too. With pieces of 1 MiB, a file of 2.5 MiB gives two full reads, then one
    // that fails with half a MiB, which is still hashed; the next gives 0 and ends the loop.
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0) {
        crypto_hash_sha512_update(&sha, reinterpret_cast<const unsigned char*>(piece.data()),
                                  std::size_t(in.gcount()));
        size += std::uint64_t(in.gcount());
    }
    // Tells a real read error from the plain end of the file. The digest is set only after this,
    // so on failure sha512 keeps its old value, while size may hold a part.
    if (in.bad()) {
        std::fprintf(stderr, "vesk-dev: can't read %s\n", file.c_str());
        return false;
    }
    sha512 = update::Sha512Hex(sha);
    return true;
}

// Compares the digests as text, so the expected one must be written just as Sha512Hex writes it.
int Verify(const Args& args) {
    std::uint64_t size = 0;
    std::string digest;
    if (!Measure(args[0], size, digest)) return 1;
    if (digest == args[1]) {
        std::printf("ok\n");
        return 0;
    }
    std::printf("mismatch: the file's SHA-512 is %s\n", digest.c_str());
    return 1;
}

int Sign(const Args& args) {
    update::PublicKey publicKey;
    update::SecretKey secretKey;
    if (!ReadSeed(args[0], publicKey, secretKey)) return 1;
    update::Manifest release;
    release.version = args[1];
    // Only the file name goes into the release, "game" for "build/game"; the measuring below uses
    // the full path.
    release.file = fs::path(args[2]).filename().string();
    release.notes = args[3];
    if (!Measure(args[2], release.size, release.sha512)) return 1;
    for (std::size_t i = 4; i < args.size(); ++i) {
        // Splits at the first two colons, so the file's path may hold more of them.
        // "base:3:out/base.dat" has them at 4 and 6, which gives the name "base", version 3 and
        // the rest as the file. Without any colon a + 1 wraps to 0, the second search finds
        // nothing either, and the next line refuses it.
        const std::size_t a = args[i].find(':'), b = args[i].find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) return Usage();
        update::PackFile pack;
        pack.name = args[i].substr(0, a);
        pack.version = std::stoi(args[i].substr(a + 1, b - a - 1));
        if (!Measure(args[i].substr(b + 1), pack.size, pack.sha512)) return 1;
        release.packs.push_back(pack);
    }
    // Set before signing, because the signature is made over the finished release. Packs call for
    // format 2; a release with just a program keeps format 1.
    release.format = release.packs.empty() ? 1 : 2;
    const std::string text = update::ManifestText(release, update::SignManifest(release, secretKey));
    sodium_memzero(secretKey.data(), secretKey.size());
    // Read back as the game will, so a release that would be refused is never published.
    update::Manifest check;
    std::string error;
    // Checked with the public key from the same seed. The text is printed only after this passes,
    // so a refused release leaves standard output empty.
    if (!update::ParseManifest(text, publicKey, check, error)) {
        std::fprintf(stderr, "vesk-dev: the release would be refused: %s\n", error.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

int Install(const Args& args) {
    std::string error;
    const int result = updater::InstallAt(args[0], args[1], error);
    // Indexed by the installer's result, so the words must stay in the order of its values. The
    // same number is handed back as the return code.
    const char* names[] = {"installed", "no rights", "failed"};
    std::printf("%s%s%s\n", names[result], error.empty() ? "" : ": ", error.c_str());
    // Advice on installing by hand is given for an outright failure, not for missing rights.
    if (result == updater::kInstallFailed) std::printf("%s\n", updater::ManualInstallTextFor(args[0], args[1]).c_str());
    return result;
}

int RemoveOld(const Args& args) {
    for (const fs::path& file : updater::ListOldFilesOf(args[0])) {
        // A file that can't be deleted is reported as kept; the loop goes on and the result is
        // still 0.
        std::printf("%s %s\n", updater::DeleteOldFile(file) ? "deleted" : "kept", file.c_str());
    }
    return 0;
}

int Run(const Args& args) {
    if (args.empty()) return Usage();
    const std::string what = args[0];
    const Args rest(args.begin() + 1, args.end());
    if (what == "get" && (rest.size() == 1 || rest.size() == 2)) return Get(rest);
    // Passed on without a count, since an optional "--key HEX" changes the number of words.
    if (what == "check") return Check(rest);
    if (what == "fetch") return FetchRelease(rest);
    if (what == "verify" && rest.size() == 2) return Verify(rest);
    if (what == "keygen" && rest.size() == 1) return KeyGen(rest);
    // The first four are fixed; each further argument describes one pack.
    if (what == "sign" && rest.size() >= 4) return Sign(rest);
    if (what == "install" && rest.size() == 2) return Install(rest);
    if (what == "remove-old" && rest.size() == 1) return RemoveOld(rest);
    return Usage();
}

const Register kUpdate({"update", kUsage, Run});

}  // namespace
}  // namespace vesk::dev
