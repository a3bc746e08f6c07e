// Access tokens and their comparison.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "engine/ai/http_server.h"

namespace vesk::mcp {

// Makes 48 lowercase hex digits from 24 random bytes. On failure it returns false and leaves token
// unchanged.
bool MakeToken(std::string& token) {
    unsigned char bytes[24];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    static const char kDigits[] = "0123456789abcdef";
    token.clear();
    for (unsigned char b : bytes) {
        token += kDigits[b >> 4];
        token += kDigits[b & 15];
    }
    return true;
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    volatile std::uint8_t difference = 0;
    // Goes through all bytes even after a mismatch, so the time taken does not tell where two
    // texts of equal length differ; volatile keeps the compiler from shortening the loop.
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | std::uint8_t(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace vesk::mcp
