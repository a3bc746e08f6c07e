#include "game/app/friends_key.h"

#include <sodium.h>

#include <array>
#include <cstddef>

namespace qz {
namespace {

// The seed never stands in the program as it is: each byte is kept mixed with a byte of a
// fixed pattern, and only the key made from it at run time ever leaves this file.
constexpr unsigned char MaskByte(std::size_t i) { return static_cast<unsigned char>(0xA5 ^ (i * 61 + 17)); }

template <std::size_t N>
constexpr std::array<unsigned char, N - 1> Mask(const char (&text)[N]) {
    std::array<unsigned char, N - 1> masked{};
    for (std::size_t i = 0; i + 1 < N; ++i) masked[i] = static_cast<unsigned char>(text[i]) ^ MaskByte(i);
    return masked;
}

#ifdef QZ_FRIENDS_KEY_FILE
// The file holds the seed as one quoted text; it is read by the compiler from outside the
// build folder, so the build's own files never hold it.
constexpr auto kMaskedSeed = Mask(
#include QZ_FRIENDS_KEY_FILE
);
#else
constexpr std::array<unsigned char, 0> kMaskedSeed{};
#endif

constexpr char kKeyPrefix[] = "Orbalune friends signing key\n";

}  // namespace

bool HasFriendsSigningKey() { return !kMaskedSeed.empty(); }

bool FriendsSigningKey(std::uint8_t* key32) {
    if (kMaskedSeed.empty() || sodium_init() < 0) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(kKeyPrefix), sizeof kKeyPrefix - 1);
    std::array<unsigned char, kMaskedSeed.size() + 1> seed{};
    for (std::size_t i = 0; i < kMaskedSeed.size(); ++i) seed[i] = kMaskedSeed[i] ^ MaskByte(i);
    crypto_hash_sha256_update(&state, seed.data(), kMaskedSeed.size());
    crypto_hash_sha256_final(&state, key32);
    sodium_memzero(seed.data(), seed.size());
    sodium_memzero(&state, sizeof state);
    return true;
}

}  // namespace qz
