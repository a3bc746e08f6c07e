#pragma once
// The one-line notice that stands for a few seconds of the application clock, and the longer
// message shown until the player dismisses it. Whatever happens on any screen tells the player
// through these; the frame draws them over everything.
#include <string>

namespace qz {

struct Notices {
    static constexpr double kSeconds = 6;

    explicit Notices(const double& clock) : clock_(clock) {}

    // Shows a one-line notice for 6 s of the application clock, replacing any other.
    void Notice(std::string text) {
        notice = std::move(text);
        noticeUntil = clock_ + kSeconds;
    }
    // Adds a paragraph to the message shown until dismissed.
    void AddMessage(const std::string& text) {
        if (!message.empty()) message += "\n\n";
        message += text;
    }

    std::string notice;
    double noticeUntil = 0;
    std::string message;

private:
    const double& clock_;
};

}  // namespace qz
