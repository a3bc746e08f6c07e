#pragma once
// libsecret, the keyring's library, opened the first time the assistant's key is read or
// kept rather than when the program starts: it brings GLib and its D-Bus client with it,
// which no screen before the title needs. The types and constants still come from
// libsecret's header; only the functions below are looked up.
#include <libsecret/secret.h>

namespace vesk::ai {

// The libsecret and GLib functions the key store calls.
struct SecretLibrary {
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) free = nullptr;
    decltype(&g_error_free) freeError = nullptr;
};

// The system's libsecret and GLib as Debian installs them.
inline constexpr const char* kSecretSoname = "libsecret-1.so.0";
inline constexpr const char* kGlibSoname = "libglib-2.0.so.0";

// Opens the named libraries and finds the functions; false when a library or one of its
// functions is missing.
bool LoadSecretLibrary(const char* secretSoname, const char* glibSoname, SecretLibrary& library);

// The system's libsecret, loaded by the first caller on any thread (the others wait for it)
// and kept for the program's life; null when it can't be, and the key store then keeps
// nothing, as without a keyring service.
const SecretLibrary* SecretLibraryOnce();

}  // namespace vesk::ai
