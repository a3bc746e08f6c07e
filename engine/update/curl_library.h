#pragma once
// libcurl, the web client's library, opened the first time a request is made rather than
// when the program starts: no screen before the title reaches the web, and the library
// with its TLS and name-lookup libraries is a good part of what the system would otherwise
// load before the first picture. The types and constants still come from libcurl's header;
// only the functions below are looked up, by the names the header gives them.
#include <curl/curl.h>

#include <string>

namespace vesk {

// The libcurl functions the web client calls. The header makes curl_easy_setopt and
// curl_easy_getinfo macros, so the members are named without the "curl_" prefix.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_free) free = nullptr;
};

// The system's libcurl as Debian installs it, and the TLS library under it.
inline constexpr const char* kCurlSoname = "libcurl.so.4";
inline constexpr const char* kTlsSoname = "libcrypto.so.3";

// Opens the named libraries, finds the functions and starts the TLS library and libcurl.
// The error is "the web library can't be loaded" when a library or one of its functions is
// missing and "couldn't start the web client (error N)" when it would not start; empty on
// success. Each call opens and starts again: the web client uses CurlLibraryOnce.
CurlLibrary LoadCurlLibrary(const char* curlSoname, const char* tlsSoname, std::string& error);

// The system's libcurl, loaded and started by the first caller on any thread (the others
// wait for it) and kept for the program's life; null with the error when it can't be.
const CurlLibrary* CurlLibraryOnce(std::string& error);

}  // namespace vesk
