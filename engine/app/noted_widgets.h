#pragma once
// The interface library's labelled widgets, each reported in the record of what is on screen
// (visible_items.h) as it is drawn, so that tools and tests find every button, box, row, menu
// item and tab by its label. Every window draws these in place of the library's own calls;
// they take the library's arguments and return what it returns.
#include <imgui.h>

#include "engine/app/visible_items.h"

namespace vesk::app {

bool NotedButton(const char* label, const ImVec2& size = ImVec2(0, 0));
bool NotedSmallButton(const char* label);
bool NotedCheckbox(const char* label, bool* value);
bool NotedRadioButton(const char* label, bool active);
bool NotedSelectable(const char* label, bool selected = false, ImGuiSelectableFlags flags = 0,
                     const ImVec2& size = ImVec2(0, 0));
bool NotedMenuItem(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);
bool BeginNotedTabItem(const char* label, bool* open = nullptr, ImGuiTabItemFlags flags = 0);
bool NotedSliderFloat(const char* label, float* value, float minimum, float maximum, const char* format = "%.3f",
                      ImGuiSliderFlags flags = 0);
bool NotedSliderInt(const char* label, int* value, int minimum, int maximum, const char* format = "%d",
                    ImGuiSliderFlags flags = 0);
bool NotedInputInt(const char* label, int* value, int step = 1, int stepFast = 100, ImGuiInputTextFlags flags = 0);
bool NotedInputText(const char* label, char* buffer, size_t size, ImGuiInputTextFlags flags = 0,
                    ImGuiInputTextCallback callback = nullptr, void* user = nullptr);
bool NotedInputTextWithHint(const char* label, const char* hint, char* buffer, size_t size,
                            ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                            void* user = nullptr);
bool NotedInputTextMultiline(const char* label, char* buffer, size_t size, const ImVec2& boxSize = ImVec2(0, 0),
                             ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                             void* user = nullptr);
bool BeginNotedCombo(const char* label, const char* preview, ImGuiComboFlags flags = 0);
bool NotedTreeNode(const char* label);

}  // namespace vesk::app
