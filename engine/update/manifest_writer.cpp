/*
 * Turns a release record into signed update information. The seed gives a key pair, SignManifest
 * signs what SignedText makes of the record, and ManifestText writes the fields, any packs and the
 * signature as the last line. ManifestText checks nothing, so a signature made before a later
 * change to the record is written all the same.
 */
#include "engine/update/manifest_writer.h"

namespace vesk::update {

void KeyPairFromSeed(const std::array<std::uint8_t, 32>& seed, PublicKey& publicKey, SecretKey& secretKey) {
    if (sodium_init() < 0) return;
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
}

Signature SignManifest(const Manifest& manifest, const SecretKey& secretKey) {
    Signature signature{};
    // When libsodium can't start, the caller gets 64 zero bytes, as there is no error result.
    if (sodium_init() < 0) return signature;
    const std::string text = SignedText(manifest);
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secretKey.data());
    return signature;
}

std::string ManifestText(const Manifest& manifest, const Signature& signature) {
    std::string text = "UPDATE " + std::to_string(manifest.format) + "\n";
    text += "VERSION " + manifest.version + "\n";
    text += "FILE " + manifest.file + "\n";
    text += "SIZE " + std::to_string(manifest.size) + "\n";
    text += "SHA512 " + manifest.sha512 + "\n";
    text += "NOTES " + manifest.notes + "\n";
    for (const PackFile& pack : manifest.packs) {
        text += "PACK " + pack.name + " " + std::to_string(pack.version) + " " + std::to_string(pack.size) + " " +
                pack.sha512 + "\n";
    }
    text += "SIG " + EncodeSignature(signature) + "\n";
    return text;
}

}  // namespace vesk::update
