// Prints the friends signing key that a build given the test seed file makes, in hex, or
// "none" for a build without one.
#include <cstdint>
#include <cstdio>

#include "game/app/friends_key.h"

int main() {
    std::uint8_t key[32];
    if (!qz::FriendsSigningKey(key)) {
        std::puts("none");
        return 0;
    }
    for (std::uint8_t byte : key) std::printf("%02x", byte);
    std::puts("");
    return 0;
}
