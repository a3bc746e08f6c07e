#pragma once
// What this game hands the in-game assistant: the texts of its chat and system prompt, and
// its callables into the application (notices, the clock, the game's description for AIs
// and the undo label of a request).
#include <functional>
#include <string>

#include "engine/ai/assistant_window.h"
#include "engine/foundation/undo.h"
#include "game/app/ai_activity.h"

namespace qz {

// The assistant's texts for this game.
vesk::app::AssistantWindow::Config AssistantConfig();

// Makes a request's label the one its changes are recorded under, and ends the previous
// run of mergeable steps, so two requests in a row give two undo steps while every change
// inside one request joins the first.
void SetAssistantUndoLabel(AiActivity& activity, vesk::UndoStack& undo, const std::string& label);

// The assistant's callables, bound to the application's parts.
vesk::app::AssistantWindow::Hooks AssistantHooks(std::function<void(const std::string&)> notice, std::function<double()> clock,
                                                 std::function<std::string()> description, AiActivity& activity,
                                                 vesk::UndoStack& undo);

}  // namespace qz
