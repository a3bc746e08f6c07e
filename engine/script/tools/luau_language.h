#pragma once
// The Luau language definition of the script editor: Lua's, with Luau's keywords, the
// script global and the standard names, and backtick strings.
#include "engine/app/text_editor.h"

namespace vesk::app {

// Built on first use and kept for the program's life.
const TextEditor::LanguageDefinition& LuauLanguage();

}  // namespace vesk::app
