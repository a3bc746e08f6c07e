#pragma once
// An offline transport that answers every request from a JSON file of canned replies:
// an object whose member names are "METHOD /v1/path?query" and whose values are the reply
// bodies, with "*" answering everything else. The file is read again for every request.
#include <filesystem>

#include "engine/friends/reply.h"

namespace vesk::friends {

Transport CannedTransport(std::filesystem::path file);

// The key a request is looked up by: the method, a blank and the address from its first
// "/v1/" on; an address without "/v1/" is taken whole.
std::string CannedKey(const std::string& method, const std::string& url);

}  // namespace vesk::friends
