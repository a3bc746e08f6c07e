#include "engine/update/http.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/foundation/product_info.h"
#include "engine/foundation/text.h"
#include "engine/update/curl_library.h"
#include "engine/update/http_exchange.h"

namespace vesk {
namespace {

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string Trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::string WithNumber(const std::string& text, long number) { return text + " (error " + std::to_string(number) + ")"; }

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

constexpr int kMostRedirects = 10;

// Frees what libcurl handed out, through the loaded library.
struct CurlFree {
    const CurlLibrary* curl = nullptr;
    void operator()(CURL* handle) const { curl->easyCleanup(handle); }
    void operator()(CURLU* url) const { curl->urlCleanup(url); }
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlFree>;

// One part of a split address, or false when the address has no such part.
bool UrlPart(const CurlLibrary& curl, CURLU* handle, CURLUPart which, unsigned flags, std::string& part) {
    char* text = nullptr;
    if (curl.urlGet(handle, which, &text, flags) != CURLUE_OK) return false;
    part = text;
    curl.free(text);
    return true;
}

// The URL's host (and its origin: scheme, host and port) when it splits as an http or
// https address within the lengths the client accepts; false otherwise.
bool SplitUrl(const CurlLibrary& curl, const std::string& url, std::string& host, std::string& origin) {
    CurlPtr<CURLU> handle(curl.url(), CurlFree{&curl});
    if (!handle || url.size() > 4096 || curl.urlSet(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    std::string scheme;
    if (!UrlPart(curl, handle.get(), CURLUPART_SCHEME, 0, scheme)) return false;
    scheme = Lower(scheme);
    if (scheme != "http" && scheme != "https") return false;
    if (!UrlPart(curl, handle.get(), CURLUPART_HOST, 0, host)) return false;
    if (host.empty() || host.size() > 255) return false;
    std::string port;
    UrlPart(curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    origin = scheme + "://" + Lower(host) + ":" + port;
    std::string pathAndQuery, query;
    UrlPart(curl, handle.get(), CURLUPART_PATH, 0, pathAndQuery);
    if (UrlPart(curl, handle.get(), CURLUPART_QUERY, 0, query)) pathAndQuery += "?" + query;
    return pathAndQuery.size() <= 2047;
}

// The caller's header lines as a list, one entry a line, line breaks never inside an
// entry; "Expect:" keeps large bodies from waiting for a "100 Continue".
CurlPtr<curl_slist> HeaderList(const CurlLibrary& curl, std::string_view lines, bool hasBody) {
    curl_slist* list = nullptr;
    std::size_t start = 0;
    bool any = false;
    while (start <= lines.size()) {
        std::size_t end = lines.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = lines.size();
        const std::string line(lines.substr(start, end - start));
        if (!line.empty()) {
            list = curl.slistAppend(list, line.c_str());
            any = true;
        }
        start = end + 1;
    }
    if (!any && hasBody) list = curl.slistAppend(list, "Content-Type: application/x-www-form-urlencoded");
    list = curl.slistAppend(list, "Expect:");
    return CurlPtr<curl_slist>(list, CurlFree{&curl});
}

// Whether the header line's name is one of a credential: the bearer token, cookies, the
// player service's request signature, or one the caller marked.
bool IsSecretHeader(const std::string& name, const std::vector<std::string>& marked) {
    if (name == "authorization" || name == "proxy-authorization" || name == "cookie" || StartsWith(name, "x-vesk-")) {
        return true;
    }
    return std::any_of(marked.begin(), marked.end(), [&](const std::string& m) { return Lower(m) == name; });
}

// The header lines without those that carry credentials; `dropped` tells whether any went.
// A redirect to another origin gets only these.
std::string WithoutCredentials(std::string_view lines, const std::vector<std::string>& marked, bool& dropped) {
    std::string kept;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        const std::string_view line = lines.substr(start, end - start);
        if (IsSecretHeader(Trimmed(Lower(line.substr(0, line.find(':')))), marked)) {
            dropped = true;
        } else {
            kept.append(line);
        }
        start = end;
    }
    return kept;
}

// The state the callbacks of one hop share.
struct Hop {
    const CurlLibrary* library = nullptr;
    CURL* curl = nullptr;
    const ExchangeSink* sink = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const std::function<bool()>* keepGoing = nullptr;
    ExchangeOutcome* outcome = nullptr;
    bool sinkFailed = false;
    bool stopped = false;
    bool hasLocation = false;  // the reply head being read names another address
    bool follow = true;        // redirects are followed, so their bodies are not the answer
};

long Status(const CurlLibrary& library, CURL* curl) {
    long status = 0;
    library.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// The reply's announced length, 0 when it gave none.
std::uint64_t ContentLength(const CurlLibrary& library, CURL* curl) {
    curl_off_t length = -1;
    library.easyGetinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > 0 ? std::uint64_t(length) : 0;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const std::string_view line(data, size * count);
    if (StartsWith(line, "HTTP/")) {  // a new reply head (after a 100 Continue or a redirect)
        hop.outcome->headers.clear();
        hop.hasLocation = false;
    }
    hop.outcome->headers.append(line);
    if (StartsWith(Lower(line.substr(0, 9)), "location:")) hop.hasLocation = true;
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const std::size_t bytes = size * count;
    hop.outcome->headReceived = true;
    hop.outcome->status = std::int32_t(Status(*hop.library, hop.curl));
    // A reply that sends the client on to another address: its body is not the answer.
    if (hop.follow && IsRedirect(hop.outcome->status) && hop.hasLocation) return bytes;
    hop.outcome->contentLength = ContentLength(*hop.library, hop.curl);
    if (!(*hop.sink)(data, bytes, *hop.outcome)) {
        hop.sinkFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

int OnTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& hop = *static_cast<Hop*>(user);
    if ((hop.stop && hop.stop->load()) || (hop.keepGoing && *hop.keepGoing && !(*hop.keepGoing)())) {
        hop.stopped = true;
        return 1;
    }
    return 0;
}

std::string UserAgent() {
    const char16_t* name = ProductInfo::Current().fileBaseName;
    return name ? ToNarrow(name) : std::string("Vesk");
}

// Sets up one hop of the request on the handle.
void Prepare(const CurlLibrary& library, CURL* curl, const ExchangeRequest& request, const std::string& method,
             const std::string& url, std::string_view body, curl_slist* headers, const std::string& agent, Hop& hop) {
    const auto set = library.easySetopt;
    set(curl, CURLOPT_URL, url.c_str());
    set(curl, CURLOPT_PROTOCOLS_STR, request.allowLocalHttp ? "http,https" : "https");
    set(curl, CURLOPT_FOLLOWLOCATION, 0L);
    set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_USERAGENT, agent.c_str());
    set(curl, CURLOPT_CONNECTTIMEOUT_MS, 20000L);  // name resolution and connection
    // The reply must keep coming: a stall of the caller's seconds ends the request.
    set(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(curl, CURLOPT_LOW_SPEED_TIME, long(std::max<std::int32_t>(request.timeout, 1)));
    set(curl, CURLOPT_BUFFERSIZE, 65536L);
    set(curl, CURLOPT_HTTPHEADER, headers);
    if (method == "GET") {
        set(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        set(curl, CURLOPT_NOBODY, 1L);
    } else {
        set(curl, CURLOPT_POSTFIELDS, body.data());
        set(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        if (method != "POST") set(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    set(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    set(curl, CURLOPT_HEADERDATA, &hop);
    set(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    set(curl, CURLOPT_WRITEDATA, &hop);
    set(curl, CURLOPT_XFERINFOFUNCTION, &OnTick);
    set(curl, CURLOPT_XFERINFODATA, &hop);
    set(curl, CURLOPT_NOPROGRESS, 0L);
}

// Turns a failed transfer into the client's kind and text.
void Fail(ExchangeOutcome& outcome, CURLcode code, const std::string& host) {
    if (outcome.headReceived || code == CURLE_PARTIAL_FILE) {
        outcome.kind = HttpError::CutOff;
        outcome.error = WithNumber("the reply was cut off", code);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        outcome.kind = HttpError::Timeout;
        outcome.error = "no reply in time";
    } else if (code == CURLE_OUT_OF_MEMORY || code == CURLE_FAILED_INIT) {
        outcome.kind = HttpError::RequestFailed;
        outcome.error = WithNumber("couldn't make the request", code);
    } else {
        outcome.kind = code == CURLE_COULDNT_RESOLVE_HOST ? HttpError::Unresolved : HttpError::RequestFailed;
        outcome.error = WithNumber("couldn't reach " + host, code);
    }
}

}  // namespace

bool CheckHttpUrl(std::string_view url) {
    const std::string lower = Lower(url);
    if (StartsWith(lower, "https://")) return true;
    if (!StartsWith(lower, "http://")) return false;
    const std::string_view rest = std::string_view(lower).substr(7);
    // A user name before the host ("http://localhost:1@example.com") would send the
    // request elsewhere.
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) return false;
    std::string_view host;
    if (StartsWith(rest, "[")) {
        const std::size_t close = rest.find(']');
        host = close == std::string_view::npos ? std::string_view() : rest.substr(0, close + 1);
    } else {
        host = rest.substr(0, rest.find_first_of("/:?"));
    }
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

ExchangeOutcome Exchange(const ExchangeRequest& request, const ExchangeSink& sink) {
    ExchangeOutcome outcome;
    std::string method(request.method);
    std::string url(request.url);
    std::string_view body = request.body;
    // The web library is loaded by the first request; without it every request fails.
    const CurlLibrary* library = CurlLibraryOnce(outcome.error);
    if (!library) {
        outcome.kind = HttpError::WinHttpStart;
        return outcome;
    }
    CurlPtr<CURL> curl(library->easyInit(), CurlFree{library});
    if (!curl) {
        outcome.kind = HttpError::WinHttpStart;
        outcome.error = WithNumber("couldn't start the web client", CURLE_FAILED_INIT);
        return outcome;
    }
    const std::string agent = UserAgent();
    std::string headerLines(request.headers);
    std::string firstOrigin, firstHost;
    for (int hops = 0;; ++hops) {
        std::string host, origin;
        if (!SplitUrl(*library, url, host, origin)) {
            outcome.kind = HttpError::BadAddress;
            outcome.error = "bad address";
            return outcome;
        }
        const std::string name = Lower(host);
        const bool loopback = name == "localhost" || name == "127.0.0.1" || name == "[::1]";
        if (!StartsWith(Lower(url), "https://") && !(request.allowLocalHttp && CheckHttpUrl(url) && loopback)) {
            outcome.kind = HttpError::HttpsOnly;
            outcome.error = "only https addresses are allowed";
            return outcome;
        }
        if (hops > kMostRedirects) {
            outcome.kind = HttpError::RequestFailed;
            outcome.error = "couldn't reach " + host + " (too many redirects)";
            return outcome;
        }
        // Credentials are for the origin they were given for: a redirect elsewhere (another
        // host, port or scheme) goes without them, and they stay dropped after that. The body
        // went with them: a redirect that would send it on (307 and 308 keep it) is not taken.
        if (hops == 0) {
            firstOrigin = origin;
            firstHost = host;
        }
        if (origin != firstOrigin) {
            bool dropped = false;
            headerLines = WithoutCredentials(headerLines, request.secretHeaders, dropped);
            const bool sendsBody = !body.empty() && method != "GET" && method != "HEAD";
            if (sendsBody && dropped) {
                outcome = ExchangeOutcome();
                outcome.kind = HttpError::RequestFailed;
                outcome.error = "couldn't reach " + firstHost + " (it sent the request on to another address)";
                return outcome;
            }
        }
        library->easyReset(curl.get());
        const CurlPtr<curl_slist> headers = HeaderList(*library, headerLines, !body.empty());
        Hop hop{library, curl.get(), &sink, request.stop, &request.keepGoing, &outcome};
        hop.follow = request.followRedirects;
        Prepare(*library, curl.get(), request, method, url, body, headers.get(), agent, hop);
        outcome = ExchangeOutcome();
        const CURLcode code = library->easyPerform(curl.get());
        if (hop.sinkFailed) return outcome;  // the sink named the failure
        if (hop.stopped) {
            outcome.kind = HttpError::Stopped;
            outcome.error = "stopped";
            return outcome;
        }
        if (code != CURLE_OK) {
            Fail(outcome, code, host);
            return outcome;
        }
        outcome.status = std::int32_t(Status(*library, curl.get()));
        char* next = nullptr;
        if (!IsRedirect(outcome.status) || !request.followRedirects ||
            library->easyGetinfo(curl.get(), CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next) {
            outcome.contentLength = ContentLength(*library, curl.get());
            outcome.complete = true;
            return outcome;
        }
        url = next;
        // A redirect after a form post asks for the new address with GET, as browsers do.
        if (outcome.status == 303 || ((outcome.status == 301 || outcome.status == 302) && method == "POST")) {
            method = "GET";
            body = {};
        }
    }
}

HttpResult HttpPerform(std::string_view method, std::string_view url, std::string_view body,
                       const HttpOptions& options) {
    HttpResult result;
    const ExchangeSink sink = [&](const char* data, std::size_t size, ExchangeOutcome& outcome) {
        result.body.append(data, size);
        if (options.progress) options.progress(outcome.status, data, size);
        if (options.stop && options.stop->load()) {
            outcome.kind = HttpError::Stopped;
            outcome.error = "stopped";
            return false;
        }
        if (result.body.size() > options.cap) {
            outcome.kind = HttpError::TooLong;
            outcome.error = "the reply was too long";
            return false;
        }
        return true;
    };
    const ExchangeOutcome outcome =
        Exchange({method, url, body, options.headers, options.timeout, options.allowLocalHttp, options.stop, {},
                  options.secretHeaders, options.followRedirects},
                 sink);
    result.ok = outcome.complete;
    result.status = outcome.status;
    result.error = outcome.error;
    result.headers = outcome.headers;
    result.kind = outcome.kind;
    return result;
}

HttpResult HttpRequest(std::string_view method, std::string_view url, std::string_view headers,
                       std::string_view body, std::uint64_t cap, std::int32_t timeout) {
    HttpOptions options;
    options.headers = std::string(headers);
    options.cap = cap;
    options.timeout = timeout;
    return HttpPerform(method, url, body, options);
}

}  // namespace vesk
