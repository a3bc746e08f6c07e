#include "engine/update/curl_library.h"

#include <openssl/crypto.h>

#include <mutex>

#include "engine/foundation/shared_library.h"

namespace vesk {
namespace {

bool FindFunctions(const SharedLibrary& curl, CurlLibrary& library) {
    return curl.Find("curl_global_init", library.globalInit) && curl.Find("curl_easy_init", library.easyInit) &&
           curl.Find("curl_easy_cleanup", library.easyCleanup) && curl.Find("curl_easy_reset", library.easyReset) &&
           curl.Find("curl_easy_setopt", library.easySetopt) && curl.Find("curl_easy_getinfo", library.easyGetinfo) &&
           curl.Find("curl_easy_perform", library.easyPerform) && curl.Find("curl_url", library.url) &&
           curl.Find("curl_url_cleanup", library.urlCleanup) && curl.Find("curl_url_set", library.urlSet) &&
           curl.Find("curl_url_get", library.urlGet) && curl.Find("curl_slist_append", library.slistAppend) &&
           curl.Find("curl_slist_free_all", library.slistFreeAll) && curl.Find("curl_free", library.free);
}

}  // namespace

// The TLS library is started before libcurl, without its clean-up at exit. The game ends
// without waiting for requests still running on worker threads, so a thread that used the
// client may be ending while the program does; the TLS library's own clean-up at exit would
// then free blocks that thread is freeing too. The system takes the process's memory back.
CurlLibrary LoadCurlLibrary(const char* curlSoname, const char* tlsSoname, std::string& error) {
    CurlLibrary library;
    const SharedLibrary tls(tlsSoname);
    const SharedLibrary curl(curlSoname);
    decltype(&OPENSSL_init_crypto) startTls = nullptr;
    if (!tls.Find("OPENSSL_init_crypto", startTls) || !FindFunctions(curl, library)) {
        error = "the web library can't be loaded";
        return {};
    }
    if (startTls(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1 || library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "couldn't start the web client (error " + std::to_string(int(CURLE_FAILED_INIT)) + ")";
        return {};
    }
    error.clear();
    return library;
}

const CurlLibrary* CurlLibraryOnce(std::string& error) {
    static CurlLibrary library;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] { library = LoadCurlLibrary(kCurlSoname, kTlsSoname, failure); });
    error = failure;
    return failure.empty() ? &library : nullptr;
}

}  // namespace vesk
