// The assistant's key in the desktop keyring. The keyring tests run only inside the
// private keyring that with_keyring.sh starts (ctest's ai_key_store); elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ai/api_key.h"

namespace vesk::ai {
namespace {

// Every file under the folder, read whole, joined.
std::string AllFileBytes(const std::filesystem::path& folder) {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

TEST(ApiKeyKeyring, StoreReadReplaceAndErase) {
    const char* keyrings = std::getenv("VESK_TEST_KEYRING");
    if (!keyrings) GTEST_SKIP() << "needs the private keyring of with_keyring.sh";
    KeyStore& store = SystemKeyStore();
    EXPECT_EQ(store.Read("anthropic"), "");
    const std::string key = "sk-ant-api03-private-test-key-4242";
    ASSERT_TRUE(store.Write("anthropic", key));
    EXPECT_EQ(store.Read("anthropic"), key);
    EXPECT_EQ(ReadApiKey("anthropic"), key);
    // Another provider's key is another credential.
    EXPECT_EQ(store.Read("other"), "");
    ASSERT_TRUE(store.Write("anthropic", "sk-ant-replacement-key-0000"));
    EXPECT_EQ(store.Read("anthropic"), "sk-ant-replacement-key-0000");
    // The keyring's files never hold a key in clear.
    const std::string files = AllFileBytes(keyrings);
    EXPECT_EQ(files.find("sk-ant-"), std::string::npos);
    store.Erase("anthropic");
    EXPECT_EQ(store.Read("anthropic"), "");
    store.Erase("anthropic");  // erasing nothing is no failure
}

TEST(ApiKeyStore, WithoutAKeyringNothingIsStored) {
    if (std::getenv("VESK_TEST_KEYRING")) GTEST_SKIP() << "a keyring is running";
    // A session bus that does not exist: no keyring service can answer.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus", 1);
    EXPECT_FALSE(SystemKeyStore().Write("anthropic", "sk-ant-never-stored-key-1111"));
    EXPECT_EQ(SystemKeyStore().Read("anthropic"), "");
    SystemKeyStore().Erase("anthropic");
}

TEST(ApiKeyStore, TargetNameAndWiping) {
    const std::string target = CredentialTarget("anthropic");
    EXPECT_GT(target.size(), std::string(" AI: anthropic").size());
    EXPECT_EQ(target.substr(target.size() - 14), " AI: anthropic");
    std::string text = "sk-ant-abc";
    const char* bytes = text.data();
    WipeText(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(bytes, 10), std::string(10, '\0'));
}

}  // namespace
}  // namespace vesk::ai
