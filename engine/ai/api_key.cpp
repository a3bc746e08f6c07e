// The assistant's key in the Secret Service keyring, through libsecret.
#include "engine/ai/api_key.h"

#include <cstring>

#include "engine/ai/secret_library.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/text.h"

namespace vesk::ai {
namespace {

// Keys are found by their target name and user name, as a generic credential would be.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "net.vesk.AssistantKey",
        SECRET_SCHEMA_NONE,
        {
            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

constexpr const char* kUser = "api-key";

// Without the keyring's library every operation fails quietly, as without a keyring service.
class LibsecretStore : public KeyStore {
public:
    std::string Read(std::string_view provider) override {
        const SecretLibrary* secrets = SecretLibraryOnce();
        if (!secrets) return {};
        const std::string target = CredentialTarget(provider);
        GError* error = nullptr;
        gchar* secret = secrets->lookup(Schema(), nullptr, &error, "target", target.c_str(), "user", kUser, nullptr);
        if (error) secrets->freeError(error);
        if (!secret) return {};
        std::string key(secret);
        secrets->free(secret);  // wipes the store's copy before freeing it
        return key;
    }

    bool Write(std::string_view provider, std::string_view key) override {
        const SecretLibrary* secrets = SecretLibraryOnce();
        if (!secrets) return false;
        const std::string target = CredentialTarget(provider);
        std::string copy(key);
        GError* error = nullptr;
        const gboolean stored = secrets->store(Schema(), SECRET_COLLECTION_DEFAULT, target.c_str(), copy.c_str(), nullptr,
                                               &error, "target", target.c_str(), "user", kUser, nullptr);
        WipeText(copy);
        if (error) secrets->freeError(error);
        return stored && !error;
    }

    void Erase(std::string_view provider) override {
        const SecretLibrary* secrets = SecretLibraryOnce();
        if (!secrets) return;
        const std::string target = CredentialTarget(provider);
        GError* error = nullptr;
        secrets->clear(Schema(), nullptr, &error, "target", target.c_str(), "user", kUser, nullptr);
        if (error) secrets->freeError(error);
    }
};

}  // namespace

std::string CredentialTarget(std::string_view provider) {
    const ProductInfo& info = ProductInfo::Current();
    const char16_t* base = info.credentialName ? info.credentialName : info.folderName;
    std::string target = base ? ToNarrow(base) : std::string();
    target += " AI: ";
    target += provider;
    return target;
}

KeyStore& SystemKeyStore() {
    static LibsecretStore store;
    return store;
}

std::string ReadApiKey(std::string_view provider) { return SystemKeyStore().Read(provider); }

void WipeText(std::string& text) {
    // A volatile pointer keeps the compiler from dropping the writes of a text about to die.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

}  // namespace vesk::ai
