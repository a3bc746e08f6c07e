#pragma once
// A picture seen only through a round window: used where a passing light (a medal's shine)
// must stay on a round badge and not show as a square around it.
#include <vector>

#include <imgui.h>

namespace qz {

// The disc as a polygon of `segments` corners on its edge, cut to the rectangle min..max;
// its corners go round in order, and it is empty when the two don't overlap.
std::vector<ImVec2> DiscInRect(ImVec2 centre, float radius, ImVec2 min, ImVec2 max, int segments);

// Draws the picture stretched over imageMin..imageMax, tinted, but only where it lies inside
// the disc: the picture's own corners never show outside it.
void AddImageInDisc(ImDrawList* list, ImTextureID texture, ImVec2 imageMin, ImVec2 imageMax, ImVec2 centre,
                    float radius, ImU32 tint, int segments = 48);

}  // namespace qz
