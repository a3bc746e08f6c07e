// The web library is opened on first use; one that can't be opened is a failure, not a crash.
#include <gtest/gtest.h>

#include "engine/update/curl_library.h"

namespace vesk {
namespace {

TEST(CurlLibrary, TheSystemLibraryLoads) {
    std::string error = "unset";
    const CurlLibrary* library = CurlLibraryOnce(error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_NE(library->easyPerform, nullptr);
    EXPECT_EQ(CurlLibraryOnce(error), library);  // opened once
}

TEST(CurlLibrary, AMissingLibraryOrFunctionIsAFailure) {
    struct Case {
        const char* curl;
        const char* tls;
    };
    const Case cases[] = {
        {"libvesk-no-such-library.so.0", kTlsSoname},  // no web library
        {kCurlSoname, "libvesk-no-such-library.so.0"},  // no TLS library
        {"libz.so.1", kTlsSoname},                      // a library without libcurl's functions
        {kCurlSoname, "libz.so.1"},                     // one without the TLS library's start
    };
    for (const Case& c : cases) {
        std::string error;
        const CurlLibrary library = LoadCurlLibrary(c.curl, c.tls, error);
        EXPECT_EQ(error, "the web library can't be loaded") << c.curl << " " << c.tls;
        EXPECT_EQ(library.easyInit, nullptr) << c.curl << " " << c.tls;
    }
}

}  // namespace
}  // namespace vesk
