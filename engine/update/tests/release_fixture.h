#pragma once
// A signing key made for the tests and releases signed with it.
#include <string>

#include "engine/foundation/tests/pack_test_support.h"
#include "engine/update/manifest.h"
#include "engine/update/manifest_writer.h"

namespace vesk::test {

struct TestSigner {
    update::PublicKey publicKey{};
    update::SecretKey secretKey{};

    TestSigner() {
        std::array<std::uint8_t, 32> seed{};
        for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = std::uint8_t(i * 13 + 5);
        update::KeyPairFromSeed(seed, publicKey, secretKey);
    }

    std::string Sign(const update::Manifest& manifest) const {
        return update::ManifestText(manifest, update::SignManifest(manifest, secretKey));
    }
};

// The SHA-512 of the bytes as 128 lower-case hexadecimal digits.
inline std::string Sha512Of(std::string_view bytes) {
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return update::Sha512Hex(state);
}

// Bytes of a recognisable pattern, different for each seed letter.
inline std::string Bytes(std::size_t size, char seed = 'a') {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 % 26);
    return bytes;
}

// A pack file of the given version as the pack reader sees it, padded to about the size given.
inline std::string PackOfVersion(const std::string& name, int version, std::size_t padding = 0) {
    return BuildZip({ZipSpec("packs/" + name + ".json", "{\"version\":" + std::to_string(version) + "}", 0),
                     ZipSpec("pad.bin", std::string(padding, 'p'), 0)});
}

// A release of version 0.6.0 whose executable is the given bytes.
inline update::Manifest ReleaseOf(std::string_view exeBytes) {
    update::Manifest manifest;
    manifest.version = "0.6.0";
    manifest.file = "Orbalune-0.6.0.exe";
    manifest.sha512 = Sha512Of(exeBytes);
    manifest.size = exeBytes.size();
    manifest.notes = "Faster boards.";
    return manifest;
}

}  // namespace vesk::test
