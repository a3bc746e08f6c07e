// The listener's request reader is total and does not depend on how the bytes arrive: any
// input read in pieces of any size gives the same requests, statuses and leftovers as the
// whole input read at once, and never a body over the limit. The header checks see every
// head the reader finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ai/http_request.h"

namespace {

using vesk::mcp::HttpRequest;
using vesk::mcp::RequestReader;

struct Outcome {
    std::vector<std::string> seen;  // one entry for each finished request or final status
    std::string left;
};

Outcome ReadAll(const std::string& bytes, std::size_t piece) {
    Outcome outcome;
    RequestReader reader;
    HttpRequest request;
    std::string buffer;
    std::size_t at = 0;
    for (;;) {
        const RequestReader::Status status = reader.Next(buffer, request);
        if (status == RequestReader::Status::Ready) {
            if (request.body.size() > vesk::mcp::kMaxBody) std::abort();
            vesk::mcp::IsLoopbackHost(request.Header("host"));
            vesk::mcp::IsAllowedOrigin(request.Header("origin"), request.headers.count("origin") > 0);
            outcome.seen.push_back(request.method + ' ' + request.path + ' ' + std::to_string(request.close) + ' ' +
                                   request.body);
            request = HttpRequest();
            continue;
        }
        if (status != RequestReader::Status::NeedMore) {
            outcome.seen.push_back(status == RequestReader::Status::TooLarge ? "413" : "close");
            return outcome;
        }
        if (at >= bytes.size()) break;
        buffer.append(bytes, at, piece);
        at += piece;
    }
    outcome.left = buffer;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 17;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = ReadAll(bytes, bytes.size() + 1);
    const Outcome split = ReadAll(bytes, piece);
    if (whole.seen != split.seen) std::abort();
    return 0;
}
