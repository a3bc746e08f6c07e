#pragma once
// What the player service's transport gives back for one request, and what every
// operation of the friends client gives its caller.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/foundation/json.h"

namespace vesk::friends {

// One request's outcome as the transport saw it.
struct Reply {
    bool ok = false;          // a reply was read, whatever its status
    std::int32_t status = 0;  // 0 when no reply came
    std::string body;         // the reply's bytes as received
    std::string headers;      // the raw header lines, each ended by CR LF
    std::string error;        // why no reply came; empty otherwise
};

// The outcome of a client operation. `error` is a sentence for the player.
struct Result {
    std::int32_t status = 0;  // the status of a reply just read; 0 otherwise
    bool ok = false;
    bool cached = false;      // the body came from the reply cache
    bool stale = false;       // the cached body stands in for an answer that was not to be had
    json::Value body;
    std::string error;
};

// Performs one request: method, full address, extra header lines (each "Name: value"
// followed by CR LF) and body.
using Transport = std::function<Reply(const std::string& method, const std::string& url,
                                      const std::string& headers, const std::string& body)>;

// Writes the 32-byte signing key into the buffer; false when it has none to give.
using KeyProvider = std::function<bool(std::uint8_t* key32)>;

// The value of the first header line whose name matches (ASCII case ignored) right before
// a colon, with the blanks after the colon removed; empty when no line matches.
std::string FindHeader(std::string_view headers, std::string_view name);

// Whether a text may stand as a header's value: no carriage return, line feed or NUL,
// which would end the header line and start another. Tokens and ETags are checked before
// they are sent.
bool IsHeaderValue(std::string_view text);

// The text with every byte but letters, digits, "-", ".", "_" and "~" written as "%" and
// two upper-case hex digits, so an id can stand in a path or a query as one piece.
std::string PercentEncode(std::string_view text);

// The texts the player reads for the service's common refusals.
inline constexpr const char* kBusyText = "Vesk Friends is busy: try again in a minute.";
inline constexpr const char* kUnavailableText = "Vesk Friends isn't available just now. The game carries on without it.";

}  // namespace vesk::friends
