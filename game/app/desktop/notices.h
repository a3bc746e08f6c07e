#pragma once
// The one-line notice that stands for a few seconds of the application clock, and the longer
// message shown until the player dismisses it. Whatever happens on any screen tells the player
// through these; the frame draws them over everything.
#include <cstddef>
#include <string>

#include "engine/app/item_text.h"

namespace qz {

struct Notices {
    static constexpr double kSeconds = 6;
    // The most bytes of one message in the message box, and of all it holds at once: what
    // comes after is left out, so that no message can outgrow what the box can draw.
    static constexpr std::size_t kMessageBytes = 1000;
    static constexpr std::size_t kAllMessagesBytes = 8 * kMessageBytes;

    explicit Notices(const double& clock) : clock_(clock) {}

    // Shows a one-line notice for 6 s of the application clock, replacing any other.
    void Notice(std::string text) {
        notice = vesk::app::ItemText(text);
        noticeUntil = clock_ + kSeconds;
    }
    // Adds a paragraph to the message shown until dismissed.
    void AddMessage(const std::string& text) {
        if (message.size() >= kAllMessagesBytes) return;
        if (!message.empty()) message += "\n\n";
        message += vesk::app::ItemText(text, kMessageBytes);
    }

    // With QZ_NOTICES set, the notice and the message are also written to standard error as
    // each is put on screen, once until it changes, for the tests that run the real program.
    void EchoNotice() { Echo("notice", notice, echoedNotice_); }
    void EchoMessage() { Echo("message", message, echoedMessage_); }

    std::string notice;
    double noticeUntil = 0;
    std::string message;

private:
    static void Echo(const char* kind, const std::string& text, std::string& last);

    const double& clock_;
    std::string echoedNotice_, echoedMessage_;  // the last of each written
};

}  // namespace qz
