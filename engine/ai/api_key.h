#pragma once
// The player's own API key for the assistant, kept in the desktop's secret store (the
// Secret Service keyring), never in the game's files. A key is stored under a target name
// made of the game's credential name and the provider, with the user name "api-key".
#include <string>
#include <string_view>

namespace vesk::ai {

// The place the key is kept, as the user is told it ("The key is kept in %s ...").
inline constexpr const char* kKeyStoreName = "your desktop's keyring";

// The stored credential's name: the product's credential name (or, without one, its
// folder name), " AI: " and the provider, such as "Rudarera AI: anthropic".
std::string CredentialTarget(std::string_view provider);

// Where the key lives. The window reaches the store only through this, so a test can give
// it a store of its own.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    // The key, or an empty text when none is stored or the store can't be read.
    virtual std::string Read(std::string_view provider) = 0;
    // Stores the key in place of any earlier one; false when the store refused it.
    virtual bool Write(std::string_view provider, std::string_view key) = 0;
    // Removes the key; a missing key is no failure.
    virtual void Erase(std::string_view provider) = 0;
};

// The desktop's keyring through libsecret. Without a keyring service every operation
// fails quietly (Read gives an empty text, Write false); nothing is ever written elsewhere.
KeyStore& SystemKeyStore();

// The key from the system keyring, or an empty text.
std::string ReadApiKey(std::string_view provider);

// Overwrites a text that held a key with zeros, then empties it.
void WipeText(std::string& text);

}  // namespace vesk::ai
