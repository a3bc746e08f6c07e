// Update information is read from a download site or a folder, so any bytes must give a
// verified record or an error text. A file the reader accepts writes back to a file that
// reads the same, and any fields it accepts, once signed, pass in full. The same bytes also go through the signature's base-32 reader (a signature
// it accepts writes back to symbols that read the same bytes) and the version comparison
// (which must order any two texts consistently).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/update/manifest.h"
#include "engine/update/manifest_writer.h"

namespace {

using namespace vesk::update;

struct FuzzKeys {
    PublicKey publicKey{};
    SecretKey secretKey{};
};

const FuzzKeys& Keys() {
    static const FuzzKeys keys = [] {
        std::array<std::uint8_t, 32> seed{};
        seed[0] = 7;
        FuzzKeys made;
        KeyPairFromSeed(seed, made.publicKey, made.secretKey);
        return made;
    }();
    return keys;
}

const PublicKey& FuzzKey() { return Keys().publicKey; }

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Manifest manifest;
    std::string error;
    if (ParseManifest(text, FuzzKey(), manifest, error)) {
        Check(error.empty() && !manifest.version.empty() && IsInstallerName(manifest.file));
        Check(manifest.size >= 1 && manifest.size <= kLargestFile && manifest.sha512.size() == 128);
        Check(manifest.format == 2 || manifest.packs.empty());
        const std::size_t sig = text.rfind("SIG ");
        Signature signature{};
        Check(sig != std::string_view::npos && DecodeSignature(text.substr(sig + 4), signature));
        Manifest again;
        Check(ParseManifest(ManifestText(manifest, signature), FuzzKey(), again, error));
        Check(SignedText(again) == SignedText(manifest));
    } else {
        Check(!error.empty());
    }

    // Whatever fields the reader accepts, signed, are accepted in full and read back the
    // same; a value ending in a carriage return can't be written as its own line.
    Manifest fields;
    std::string signatureText;
    if (ReadManifestFields(text, fields, signatureText, error) && fields.notes.find('\r') == std::string::npos) {
        const std::string file = ManifestText(fields, SignManifest(fields, Keys().secretKey));
        Manifest signedBack;
        Check(ParseManifest(file, FuzzKey(), signedBack, error));
        Check(SignedText(signedBack) == SignedText(fields));
    }

    Signature signature{};
    if (DecodeSignature(text, signature)) {
        Signature again{};
        Check(DecodeSignature(EncodeSignature(signature), again) && again == signature);
    }

    const std::size_t split = text.find('\0');
    const std::string_view a = text.substr(0, split);
    const std::string_view b = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    Check(CompareVersions(a, b) == -CompareVersions(b, a));
    Check(CompareVersions(a, a) == 0);
    return 0;
}
