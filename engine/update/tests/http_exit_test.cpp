// The game ends without waiting for the web requests still running on worker threads (the
// assistant abandons a request in flight, the player may quit while an update check runs).
// A thread that used the web client may then be ending at the very moment the program does,
// so the TLS library under the web client must not be torn down by the exit handlers: its
// clean-up and the ending thread would free the same blocks.
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/update/http.h"

namespace vesk {
namespace {

// Registered before the web client starts, so it runs after every exit handler the client's
// libraries register: it finds the TLS library as a still-ending thread would.
void ExitWithTheTlsLibraryState() { _exit(OPENSSL_init_crypto(0, nullptr) == 1 ? 0 : 3); }

TEST(HttpPerformDeathTest, TheTlsLibraryOutlivesTheExitHandlers) {
    // A fresh process, so the web client starts in it after the handler above is registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(ExitWithTheTlsLibraryState);
            HttpPerform("GET", "http://example.com/", {}, HttpOptions());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vesk
