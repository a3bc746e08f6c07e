#include "game/screens/picture_in_disc.h"

#include <cmath>

namespace qz {
namespace {

// Keeps the part of a convex polygon on the inner side of one edge of the rectangle; inside
// says whether a point is on that side, cross gives the point where a side crosses the edge.
template <typename Inside, typename Cross>
std::vector<ImVec2> CutBy(const std::vector<ImVec2>& polygon, Inside inside, Cross cross) {
    std::vector<ImVec2> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ImVec2 a = polygon[i];
        const ImVec2 b = polygon[(i + 1) % polygon.size()];
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn) kept.push_back(a);
        if (aIn != bIn) kept.push_back(cross(a, b));
    }
    return kept;
}

// The point of the side a..b at the coordinate `at` along x (across true) or y.
ImVec2 CrossAt(ImVec2 a, ImVec2 b, float at, bool across) {
    const float t = across ? (at - a.x) / (b.x - a.x) : (at - a.y) / (b.y - a.y);
    return ImVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

}  // namespace

std::vector<ImVec2> DiscInRect(ImVec2 centre, float radius, ImVec2 min, ImVec2 max, int segments) {
    std::vector<ImVec2> polygon;
    if (radius <= 0 || segments < 3 || min.x >= max.x || min.y >= max.y) return polygon;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * 3.14159265f * float(i) / float(segments);
        polygon.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    polygon = CutBy(polygon, [&](ImVec2 p) { return p.x >= min.x; }, [&](ImVec2 a, ImVec2 b) { return CrossAt(a, b, min.x, true); });
    polygon = CutBy(polygon, [&](ImVec2 p) { return p.x <= max.x; }, [&](ImVec2 a, ImVec2 b) { return CrossAt(a, b, max.x, true); });
    polygon = CutBy(polygon, [&](ImVec2 p) { return p.y >= min.y; }, [&](ImVec2 a, ImVec2 b) { return CrossAt(a, b, min.y, false); });
    polygon = CutBy(polygon, [&](ImVec2 p) { return p.y <= max.y; }, [&](ImVec2 a, ImVec2 b) { return CrossAt(a, b, max.y, false); });
    if (polygon.size() < 3) polygon.clear();
    return polygon;
}

void AddImageInDisc(ImDrawList* list, ImTextureID texture, ImVec2 imageMin, ImVec2 imageMax, ImVec2 centre,
                    float radius, ImU32 tint, int segments) {
    const std::vector<ImVec2> polygon = DiscInRect(centre, radius, imageMin, imageMax, segments);
    if (polygon.empty()) return;
    const ImVec2 size(imageMax.x - imageMin.x, imageMax.y - imageMin.y);
    const int corners = int(polygon.size());
    list->PushTextureID(texture);
    const auto first = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    list->PrimReserve((corners - 2) * 3, corners);
    // A convex polygon is filled as a fan from its first corner; each corner takes the
    // picture's colour at its own place.
    for (const ImVec2& p : polygon)
        list->PrimWriteVtx(p, ImVec2((p.x - imageMin.x) / size.x, (p.y - imageMin.y) / size.y), tint);
    for (int i = 1; i + 1 < corners; ++i) {
        list->PrimWriteIdx(first);
        list->PrimWriteIdx(static_cast<ImDrawIdx>(first + i));
        list->PrimWriteIdx(static_cast<ImDrawIdx>(first + i + 1));
    }
    list->PopTextureID();
}

}  // namespace qz
