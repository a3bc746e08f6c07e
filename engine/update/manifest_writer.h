#pragma once
// Writing update information, as the release signer does: the text of a record with its
// signature. The program itself only reads and verifies it; the developer tool and the
// tests write it.
#include <array>
#include <cstdint>
#include <string>

#include "engine/update/manifest.h"

namespace vesk::update {

// An Ed25519 secret key in libsodium's form (the 32-byte seed followed by the public key).
using SecretKey = std::array<std::uint8_t, 64>;

// The key pair made from a 32-byte seed.
void KeyPairFromSeed(const std::array<std::uint8_t, 32>& seed, PublicKey& publicKey, SecretKey& secretKey);

// The signature of the record's signed text.
Signature SignManifest(const Manifest& manifest, const SecretKey& secretKey);

// The update information file of the record and its signature, one line a field, LF ends.
std::string ManifestText(const Manifest& manifest, const Signature& signature);

}  // namespace vesk::update
