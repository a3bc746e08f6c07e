#pragma once
// The error message boxes of the shell, parented to the main window. Tests replace the
// box so that nothing waits for a click.
#include <functional>
#include <string>

namespace vesk::app {

using ErrorBoxFunction = std::function<void(const std::string& title, const std::string& text)>;

// Shows an error box (or calls the replacement).
void ShowErrorBox(const std::string& title, const std::string& text);
// Replaces the box; an empty function puts the real box back.
void SetErrorBox(ErrorBoxFunction box);

}  // namespace vesk::app
