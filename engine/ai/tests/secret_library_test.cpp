// The keyring's library is opened on first use; one that can't be opened leaves the key
// store keeping nothing, as without a keyring service.
#include <gtest/gtest.h>

#include "engine/ai/secret_library.h"

namespace vesk::ai {
namespace {

TEST(SecretLibrary, TheSystemLibraryLoads) {
    const SecretLibrary* library = SecretLibraryOnce();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->lookup, nullptr);
    EXPECT_NE(library->freeError, nullptr);
    EXPECT_EQ(SecretLibraryOnce(), library);  // opened once
}

TEST(SecretLibrary, AMissingLibraryOrFunctionIsAFailure) {
    struct Case {
        const char* secret;
        const char* glib;
    };
    const Case cases[] = {
        {"libvesk-no-such-library.so.0", kGlibSoname},    // no keyring library
        {kSecretSoname, "libvesk-no-such-library.so.0"},  // no GLib
        {"libz.so.1", kGlibSoname},                       // a library without libsecret's functions
        {kSecretSoname, "libz.so.1"},                     // one without GLib's
    };
    for (const Case& c : cases) {
        SecretLibrary library;
        EXPECT_FALSE(LoadSecretLibrary(c.secret, c.glib, library)) << c.secret << " " << c.glib;
        EXPECT_EQ(library.lookup, nullptr) << c.secret << " " << c.glib;
    }
}

}  // namespace
}  // namespace vesk::ai
