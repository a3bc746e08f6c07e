#pragma once
// The sections of the scripting reference, each appended to the text being written. The
// texts are written for the engine's default global "vx"; the caller rewrites the whole.
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/reference/reference_inputs.h"
#include "engine/script/reference/reference_labels.h"

namespace vesk::script {

std::string EngineAndGameHeading(const ReferenceLabels& labels);

void ConsoleSection(std::string& out, const std::string& consoleGuide);
void CallingSection(std::string& out);
void HelpersSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels);
void EventsSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels);
void TasksSection(std::string& out, bool gameClock, const std::string& tasksGuide);
void PluginsSection(std::string& out, const ReferenceApi& api);
// Macros, AI access, the assistant, outside editors and the sandbox.
void FixedSections(std::string& out, const ReferenceLabels& labels, const GuideTexts& guide);
void LibrariesSection(std::string& out, const ReferenceApi& api);
// The engine's commands, then the game's; plugin commands are left out.
void CommandSections(std::string& out, const cmd::Registry& registry, const ReferenceLabels& labels,
                     const std::string& engineGuide);
void ExamplesSection(std::string& out, const ReferenceApi& api, const ReferenceLabels& labels,
                     const std::string& engineOnlyNote, const std::vector<Example>& scripts,
                     const std::vector<Example>& plugins);

// The line under an example: the engine-only note, the game API it uses, or nothing.
std::string UsesLine(const ExampleUse& use, const ReferenceLabels& labels, const std::string& engineOnlyNote);

}  // namespace vesk::script
