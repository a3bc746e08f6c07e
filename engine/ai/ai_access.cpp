#include "engine/ai/ai_access.h"

#include <algorithm>

namespace vesk::mcp {

std::size_t CallPump::Run(RequestQueue& listener, Server& server, std::size_t budget) {
    std::size_t answered = 0;
    if (waiting_) {
        json::Value reply;
        if (!server.TakeLaterReply(reply)) return 0;
        waiting_ = false;
        ++answered;
        if (!inBatch_) {
            listener.StoreAnswer(id_, json::ToText(reply));
        } else {
            replies_.Append(std::move(reply));
            if (++next_ == batch_.Size()) FinishBatch(listener);
        }
    }
    while (answered < budget) {
        if (inBatch_) {
            json::Value reply;
            const bool replied = server.HandleRequest(batch_[next_], reply);
            ++answered;
            if (server.Waiting()) {
                waiting_ = true;
                break;
            }
            if (replied) replies_.Append(std::move(reply));
            if (++next_ == batch_.Size()) FinishBatch(listener);
            continue;
        }
        std::string body;
        if (!listener.TakeRequest(id_, body)) break;
        json::Value message;
        if (!json::Parse(body, message).ok) {
            listener.StoreAnswer(id_, server.HandleMessage(body));  // answers the parse error
            ++answered;
        } else if (message.IsArray() && message.Size() > 0 && message.Size() <= kMaxBatch) {
            inBatch_ = true;
            batch_ = std::move(message);
            next_ = 0;
            replies_ = json::Value::Array();
        } else {
            std::string reply = server.HandleParsed(message);
            ++answered;
            if (server.Waiting()) {
                waiting_ = true;
                break;
            }
            listener.StoreAnswer(id_, std::move(reply));
        }
    }
    return answered;
}

void CallPump::FinishBatch(RequestQueue& listener) {
    listener.StoreAnswer(id_, replies_.Size() == 0 ? std::string() : json::ToText(replies_));
    inBatch_ = false;
    batch_ = json::Value();
    replies_ = json::Value();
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
