#include "engine/ai/ai_access.h"

#include <algorithm>

namespace vesk::mcp {

std::size_t PumpMcpCalls(HttpServer& listener, Server& server, std::size_t most) {
    std::size_t answered = 0;
    std::uint64_t id = 0;
    std::string body;
    while (answered < most && listener.TakeRequest(id, body)) {
        listener.StoreAnswer(id, server.HandleMessage(body));
        ++answered;
    }
    return answered;
}

void AiAccess::Apply() {
    error_.clear();
    if (settings_.aiAccess <= 0) {
        listener.Stop();
        return;
    }
    server_.level = std::uint8_t(std::min(settings_.aiAccess, 4) - 1);
    if (settings_.aiToken.size() < 32) {
        std::string token;
        if (!makeToken || !makeToken(token)) {
            listener.Stop();
            error_ = "couldn't make a token (the system's random generator failed)";
            return;
        }
        settings_.aiToken = token;
        save(settings_);
    }
    if (listener.Running() && listener.Port() == settings_.aiPort) return;
    std::string why;
    if (!listener.Start(std::uint16_t(settings_.aiPort), settings_.aiToken, wake, why)) error_ = why;
}

}  // namespace vesk::mcp
