#pragma once
// The update information: one small signed text file that describes a release (its
// version, the executable's file name, size and SHA-512, a line of notes and, in the
// second format, the data packs that go with it). Nothing in it is trusted until its
// Ed25519 signature has been checked against the maker's public key.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::update {

using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

// The maker's public key, which signs the update information of every release.
const PublicKey& BuiltInPublicKey();

// One data pack of a release.
struct PackFile {
    std::string name;             // 1 to 32 of a-z, 0-9, "_" and "-"
    std::int32_t version = 0;     // 1 to 6 decimal digits
    std::uint64_t size = 0;       // 1 to 2^29 bytes
    std::string sha512;           // 128 lower-case hexadecimal digits
};

// The verified content of one update information file.
struct Manifest {
    std::string version;          // digits and points, 1 to 20, no point at either end
    std::string file;             // the release executable's name on the download site
    std::string sha512;           // 128 lower-case hexadecimal digits
    std::string notes;            // one line, possibly empty
    std::uint64_t size = 0;       // 1 to 2^29 bytes
    std::int32_t format = 1;      // 1, or 2 when the file lists packs
    std::vector<PackFile> packs;  // in file order; empty in format 1
    std::string text;             // the update information as it was read, signature and all
};

// The largest update information file read, from the web or a local folder: 16 KiB.
constexpr std::uint64_t kLargestManifest = 16384;

// The largest file a release may name: 512 MiB.
constexpr std::uint64_t kLargestFile = std::uint64_t(1) << 29;

// The update information's file name: the identity's latest-file name, else the game id
// followed by "_latest.txt".
std::string ManifestName();

// The address of the game's folder on the download site, ending in "/": the series'
// download base when it gives one, else the maker's downloads address and the game's
// downloads id.
std::string DownloadBase();

// The download site's host name, as messages name it.
std::string DownloadHost();

// Parses and verifies one update information text (notes holding "|PACK:" and a pack
// named twice are refused, so one signature fits one release only). On success fills out and returns
// true; otherwise sets the error and leaves out untouched.
bool ParseManifest(std::string_view text, const PublicKey& key, Manifest& out, std::string& error);

// The first steps of ParseManifest: the form and every field, without the signature, whose
// text is handed out as it stands. Nothing it gives may be trusted; it serves the release
// tools and the tests.
bool ReadManifestFields(std::string_view text, Manifest& out, std::string& signature, std::string& error);

// The text the signature covers.
std::string SignedText(const Manifest& manifest);

// Reads a signature written in the program's base-32 form (103 symbols; hyphens and white
// space ignored, letters in any case, look-alike letters read as digits).
bool DecodeSignature(std::string_view text, Signature& out);

// The base-32 form of a signature, as the release signer writes it.
std::string EncodeSignature(const Signature& signature);

// -1, 0 or 1 as version a is older than, equal to or newer than b, part by part
// ("1.2" equals "1.2.0").
int CompareVersions(std::string_view a, std::string_view b);

// Whether a release file name is safe and looks like an executable's: 5 to 100 of
// letters, digits, "-", "." and "_", not starting with ".", no "..", ending in ".exe".
bool IsInstallerName(std::string_view name);

// Finishes the state's digest and gives it as 128 lower-case hexadecimal digits.
std::string Sha512Hex(crypto_hash_sha512_state& state);

}  // namespace vesk::update
