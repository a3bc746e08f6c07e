// The head-up display above and below the board, the popups over it and the banners.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/screens/format_thousands.h"
#include "game/screens/hud.h"
#include "game/screens/play_cues.h"
#include "game/screens/play_paint.h"
#include "game/screens/play_view.h"

namespace qz {

namespace {

constexpr unsigned kRed = 0xFF4030;

enum class Align { kLeft, kCentre, kRight };

void HudText(const PlayPaint& p, const std::string& text, float size, Align align, float top, unsigned rgb) {
    const PlayLayout& l = p.layout;
    const float margin = p.scale * 14;
    const float width = TextSize(p.font, size, text.c_str()).x;
    float x = l.canvasX + margin;
    if (align == Align::kCentre) x = l.canvasX + (l.canvasWidth - width) * 0.5f;
    if (align == Align::kRight) x = l.canvasX + l.canvasWidth - margin - width;
    ShadowText(p.list, p.font, size, ImVec2(x, top), Rgba(rgb, 255), text.c_str());
}

struct CollectItem {
    const Sprite* icon;
    ImU32 fallback;  // the icon's plain shape colour when its picture is missing
    std::string text;
};

void DrawCollectRow(const PlayPaint& p, float middle) {
    const World& w = *p.world;
    const PlayArt& art = *p.art;
    std::vector<CollectItem> items;
    for (int c = 1; c <= kColours; ++c)
        if (w.level.rudarera[std::size_t(c - 1)] > 0)
            items.push_back({&art.rudarerAprites[std::size_t(c - 1)][kStand], DiscColour(c, 255),
                             "x" + std::to_string(w.collect[std::size_t(c - 1)])});
    if (w.bombs > 0)
        items.push_back({&art.bombSprites[0], Rgba(0x202020, 255),
                         std::to_string(w.bombsDown) + "/" + std::to_string(w.bombs)});
    int rocks = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) rocks += w.CellAt(x, y).rock ? 1 : 0;
    if (rocks > 0) items.push_back({&art.rockSprites[0], Rgba(0x706058, 255), "x" + std::to_string(rocks)});
    if (items.empty()) return;

    const PlayLayout& l = p.layout;
    const float iconSize = p.hudFont * 1.3f;
    const float slot = p.scale * 10 + iconSize + TextSize(p.font, p.hudFont, "x000").x;
    float sx = (l.canvasWidth - float(items.size()) * slot) * 0.5f + l.canvasX;
    for (const CollectItem& item : items) {
        const ImVec2 centre(sx + iconSize * 0.5f, middle);
        if (item.icon->Loaded()) {
            const float w = float(item.icon->width) * iconSize / float(std::max(item.icon->height, 1));
            p.list->AddImage(item.icon->Id(), ImVec2(centre.x - w * 0.5f, centre.y - iconSize * 0.5f),
                             ImVec2(centre.x + w * 0.5f, centre.y + iconSize * 0.5f));
        } else {
            p.list->AddCircleFilled(centre, iconSize * 0.4f, item.fallback);
        }
        ShadowText(p.list, p.font, p.hudFont, ImVec2(sx + iconSize + p.scale * 2, middle - p.hudFont * 0.5f),
                   IM_COL32_WHITE, item.text.c_str());
        sx += slot;
    }
}

}  // namespace

void DrawHud(const PlayPaint& p, double shownScore) {
    const World& w = *p.world;
    const PlayLayout& l = p.layout;
    const float f = p.hudFont;
    const float top = l.canvasY + (l.hudHeight - f) * 0.5f;
    const float bottom = l.canvasY + l.canvasHeight - l.hudHeight + (l.hudHeight - f) * 0.5f;

    HudText(p, FormatThousands(std::int64_t(shownScore)), f * 1.15f, Align::kLeft, top, 0xFFFFFF);
    if (w.level.score > 0)
        HudText(p, "Target: " + FormatThousands(w.level.score), f, Align::kCentre, top,
                w.score >= w.level.score ? 0x80FF80 : 0xFFFFFF);
    if (w.level.seconds > 0)
        HudText(p, TimeLeftText(w.clock), f * 1.15f, Align::kRight, top, SecondsLeft(w.clock) <= 10 ? kRed : 0xFFFFFF);
    HudText(p, w.level.number > 0 ? "Level " + std::to_string(w.level.number) : "Level", f, Align::kLeft, bottom,
            0xFFFFFF);
    if (w.level.moves > 0)
        HudText(p, "Moves: " + std::to_string(w.moves), f, Align::kRight, bottom, w.moves <= 5 ? kRed : 0xFFFFFF);
    DrawCollectRow(p, l.canvasY + l.canvasHeight - l.hudHeight * 0.5f);
}

void DrawPopupText(const PlayPaint& p, double start, double duration, const char* text, float grow, ImU32 colour) {
    const double t = (p.clock - start) / duration;
    if (t < 0 || t >= 1) return;
    const float size = (float(t) * grow + 0.6f) * p.hudFont;
    const ImVec2 half = TextSize(p.font, size, text);
    const ImVec2 anchor(p.layout.boardX + p.layout.boardWidth * 0.5f, p.layout.boardY + p.layout.boardHeight * 0.42f);
    const ImVec2 at(anchor.x - half.x * 0.5f, anchor.y - half.y * 0.5f);
    const unsigned a = unsigned((1 - t * t) * 255);
    const unsigned shadow = a * 3 / 4;
    const float off = std::max(size * 0.06f, 1.0f);
    if (shadow != 0) p.list->AddText(p.font, size, ImVec2(at.x + off, at.y + off), IM_COL32(0, 0, 0, shadow), text);
    if (a != 0) p.list->AddText(p.font, size, at, (colour & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT), text);
}

void DrawPopups(const PlayPaint& p, const PlayPopups& popups) {
    const std::string combo = "Combo x " + std::to_string(popups.comboCount);
    DrawPopupText(p, popups.comboStart, 0.6, combo.c_str(), 1.4f, Rgba(0xFFE040, 255));

    const int word = popups.calloutWord;
    if (word >= 0 && word < int(kWordNames.size()) && p.art->wordSprites[std::size_t(word)].Loaded()) {
        const Sprite& s = p.art->wordSprites[std::size_t(word)];
        const double t = (p.clock - popups.calloutStart) / 1.4;
        if (t >= 0 && t < 1) {
            const float wide = s.width > 4 * s.height ? 1.4f : 1.0f;
            const float w = (std::sqrt(float(t)) * 0.4f + 0.7f) *
                            std::min(p.layout.cellSize * 5.5f * wide, p.layout.boardWidth * 1.1f);
            const float h = float(s.height) * w / float(std::max(s.width, 1));
            const ImVec2 anchor(p.layout.boardX + p.layout.boardWidth * 0.5f,
                                p.layout.boardY + p.layout.boardHeight * 0.42f);
            DrawSpriteRotated(p.list, s, anchor, w, h, 0,
                              Rgba(0xFFFFFF, unsigned(std::clamp(1 - t * t, 0.0, 1.0) * 255)));
        }
    } else {
        // A word whose picture is missing is shown as its own text.
        const std::string text = word >= 0 && word < int(kWordNames.size()) ? CalloutWordText(word) : popups.calloutText;
        DrawPopupText(p, popups.calloutStart, 0.9, text.c_str(), 2.0f, IM_COL32_WHITE);
    }

    const std::string number = std::to_string(popups.countdownNumber);
    DrawPopupText(p, popups.countdownStart, 0.9, number.c_str(), 5.0f, Rgba(kRed, 255));
}

}  // namespace qz
