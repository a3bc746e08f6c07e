/*
 * Checks Sha256 in two ways: against fixed digests compared as hex text, and against libsodium's
 * crypto_hash_sha256 compared as raw digests. The fixed digests pin the result without a second
 * implementation, and the comparisons then cover many more lengths. The inputs for libsodium are
 * computed from constants, so a failing length fails again on the next run.
 */
#include "engine/foundation/sha256.h"

#include <sodium.h>

#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace vesk {
namespace {

std::string Hex(std::string_view bytes) { return ToHex(Sha256(bytes)); }

TEST(Sha256Test, StandardVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding no longer fits the block, so a second block follows.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(c.message), c.digest) << c.message.size() << " bytes";
}

// Every length around the block and padding edges, checked against libsodium.
TEST(Sha256Test, MatchesLibsodiumAtEveryLengthUpToThreeBlocks) {
    // sodium_init returns 1 when the library is already initialised, as happens when both
    // libsodium tests run in one process, so only a negative result counts as failure.
    ASSERT_GE(sodium_init(), 0);
    std::mt19937 random(12345);
    std::string message(200, '\0');
    for (char& c : message) c = char(random());
    // The bound is inclusive, so 0 and 200 are both hashed. That crosses the padding edges at 56,
    // 120 and 184 bytes and the block edges at 64, 128 and 192.
    for (std::size_t length = 0; length <= message.size(); ++length) {
        Sha256Digest expected;
        crypto_hash_sha256(expected.data(), reinterpret_cast<const unsigned char*>(message.data()), length);
        EXPECT_EQ(Sha256(message.data(), length), expected) << length << " bytes";
    }
}

TEST(Sha256Test, MatchesLibsodiumOnMultiMegabyteInput) {
    ASSERT_GE(sodium_init(), 0);
    // 5 MiB is a whole number of 64-byte blocks; the 3 extra bytes leave a partial block for the
    // padding step.
    std::string message(5 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = char((i * 2654435761u) >> 13);
    Sha256Digest expected;
    crypto_hash_sha256(expected.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EXPECT_EQ(Sha256(message), expected);
}

}  // namespace
}  // namespace vesk
