// The medals shown: a badge drawing, the notice that slides in when a medal is earned, and the
// achievements screen with every medal by group and its progress.
#include "game/app/desktop/screens/achievements_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "game/screens/picture_in_disc.h"
#include "game/screens/screen_layout.h"

namespace qz {
namespace {

// The whole time a notice is shown, with both slides included.
constexpr double kToastSeconds = 4.2;
// The length of one slide. It is used at both ends, which leaves 3.5 seconds at rest between them.
constexpr double kToastSlide = 0.35;
// The round medallion of the badge pictures, in half-sizes of a badge's square: its radius,
// and how far its centre sits above the square's.
constexpr float kMedallionRadius = 58.0f / 64;
constexpr float kMedallionRise = 2.0f / 64;

// Searches the table from the start and returns a pointer into it, or null for an id the table
// doesn't have. Callers must allow for null.
const Medal* FindMedal(const std::string& id) {
    for (const Medal& medal : MedalTable())
        if (medal.id == id) return &medal;
    return nullptr;
}

// A tier outside 0 to 3 takes the nearest colour instead of reading past the array.
ImU32 TierColour(std::int32_t tier) {
    static const ImU32 kTiers[] = {IM_COL32(176, 114, 66, 255), IM_COL32(200, 204, 212, 255),
                                   IM_COL32(232, 192, 80, 255), IM_COL32(232, 224, 200, 255)};
    return kTiers[std::clamp(tier, 0, 3)];
}

}  // namespace

// Draws a badge in a square of half side `e` around `c`, using the first look available: the
// secret picture, the medal's cell in the badge sheet, then plain discs with a letter. `shine` is
// how far the light has passed, 0 to 1; a value outside that, such as the -1 the list passes,
// draws no light.
void AchievementsScreen::DrawBadge(ImDrawList* list, const std::string& id, ImVec2 c, float e, bool earned, bool secret, float shine) {
    const Medal* medal = FindMedal(id);
    const ImVec2 min(c.x - e, c.y - e), max(c.x + e, c.y + e);
    if (secret && !earned && s_.uiArt.secret.Loaded()) {
        list->AddImage(s_.uiArt.secret.Id(), min, max);
        return;
    }
    const auto cell = s_.uiArt.ids.find(id);
    if (s_.uiArt.rows > 0 && s_.uiArt.badges.Loaded() && cell != s_.uiArt.ids.end()) {
        // The sheet's top half holds the earned looks, the bottom half the same cells unearned.
        const float columns = float(s_.uiArt.columns), rows = float(2 * s_.uiArt.rows);
        const float column = float(cell->second % s_.uiArt.columns);
        const float row = float(cell->second / s_.uiArt.columns + (earned ? 0 : s_.uiArt.rows));
        list->AddImage(s_.uiArt.badges.Id(), min, max, ImVec2(column / columns, row / rows),
                       ImVec2((column + 1) / columns, (row + 1) / rows));
        if (shine >= 0 && shine <= 1 && s_.uiArt.shine.Loaded() && s_.settings.motion) {
            // The light passes over the round medallion only, never over the square around it.
            const float d = (shine - 0.5f) * 0.9f * e;
            // Half a sine wave: the light is invisible at both ends of its path and brightest in
            // the middle, so it neither pops in nor out.
            const auto alpha = static_cast<int>(std::sin(shine * 3.14159f) * 255);
            AddImageInDisc(list, s_.uiArt.shine.Id(), ImVec2(min.x + d, min.y - d), ImVec2(max.x + d, max.y - d),
                           ImVec2(c.x, c.y - kMedallionRise * e), kMedallionRadius * e,
                           IM_COL32(255, 255, 255, std::clamp(alpha, 0, 255)));
        }
        return;
    }
    ImFont* heading = HeadingFont(s_.kit);
    // Measures the text first, with a width limit too large to wrap at, and places it so that its
    // middle falls on the badge's centre.
    auto centred = [&](const char* text, float size, ImU32 colour) {
        const ImVec2 ts = heading->CalcTextSizeA(size, 1e30f, 0, text);
        list->AddText(heading, size, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), colour, text);
    };
    if (secret && !earned) {
        // From here on, circles with a radius under half a pixel are skipped.
        if (e >= 0.5f) list->AddCircleFilled(c, e, IM_COL32(42, 44, 48, 255), 40);
        // The ring is 8% of the half side wide but at least 2 pixels: a half side of 50 gives 4,
        // one of 20 would give 1.6 and gets 2.
        if (e - 0.5f >= 0.5f) list->AddCircle(c, e - 0.5f, IM_COL32(96, 98, 104, 255), 40, std::max(0.08f * e, 2.0f));
        centred("?", 1.2f * e, IM_COL32(144, 146, 152, 255));
        return;
    }
    const std::int32_t tier = medal != nullptr ? medal->tier : 0;
    // The top tier's green halo reaches 12% past the badge. It is drawn first so that the solid
    // disc covers its middle and only the edge shows.
    if (earned && tier == 3 && 1.12f * e >= 0.5f) list->AddCircleFilled(c, 1.12f * e, IM_COL32(128, 240, 144, 64), 40);
    if (e >= 0.5f) list->AddCircleFilled(c, e, earned ? TierColour(tier) : IM_COL32(112, 112, 116, 255), 40);
    // The darker disc covers the inner 78%, which leaves the tier's colour, or grey, as a rim.
    if (0.78f * e >= 0.5f)
        list->AddCircleFilled(c, 0.78f * e, earned ? IM_COL32(34, 26, 18, 255) : IM_COL32(38, 38, 42, 255), 40);
    // A medal that isn't in the table, or has no title, gets a question mark for its letter.
    const std::string letter = medal != nullptr && !medal->title.empty() ? medal->title.substr(0, 1) : "?";
    centred(letter.c_str(), 1.1f * e, earned ? IM_COL32(255, 224, 144, 255) : IM_COL32(144, 146, 152, 255));
}

// Shows the queue one notice at a time. A negative `toastStart` means none is showing; otherwise
// it holds the clock time the front one began. The front id stays queued until its time is up, so
// the notice is drawn from it again each frame.
void AchievementsScreen::DrawToasts() {
    std::deque<std::string>& queue = s_.medals.toasts;
    if (queue.empty()) return;
    const Medal* medal = FindMedal(queue.front());
    // A notice would cover the head-up display's plates the player is watching, so medals won
    // while a level runs wait until it is decided, paused or left.
    const World& world = s_.session.world;
    // Only a notice that hasn't begun is held back. One already on screen when a level starts
    // plays to its end.
    if (toastStart < 0 && s_.navigator.On(ScreenId::kPlay) && world.running && world.outcome == 0 && s_.session.speed != 0 &&
        !s_.navigator.IsOpen(Panel::kPause)) {
        return;
    }
    if (toastStart < 0) {
        toastStart = s_.time.clock;
        // Inside this block the sound plays once for each notice, since `toastStart` is no longer
        // negative on the next frame.
        s_.audio.Play(medal != nullptr && medal->tier >= 2 ? "achievement_unlock_big" : "achievement_unlock", 1);
    }
    const double t = s_.time.clock - toastStart;
    // An id without a medal is dropped here before it is used below. The return leaves the next
    // notice to start on the following frame.
    if (t > kToastSeconds || medal == nullptr) {
        queue.pop_front();
        toastStart = -1;
        return;
    }
    const ImGuiViewport* main = ImGui::GetMainViewport();
    // The notice keeps its share of the window's width: 1920 gives 1, 1280 gives about 0.67. Below
    // 1152 the floor of 0.6 holds, so that the text stays readable.
    const float f = std::max(main->Size.x / 1920, 0.6f) * s_.settings.uiScale;
    // The product of two ramps, one rising from the start and one falling to the end, each capped
    // at 1. At 0.175 seconds it is 0.5, at 2 seconds 1, and at 4.025 seconds 0.5 again. With
    // motion off the notice stands in place throughout.
    const float k = s_.settings.motion ? float(std::min((kToastSeconds - t) / kToastSlide, 1.0) * std::min(t / kToastSlide, 1.0))
                                    : 1.0f;
    const float width = 640 * f, height = 120 * f;
    const float left = std::round(main->Pos.x + (main->Size.x - width) / 2);
    // At `k` 0 the top is 134 units above the window. The notice is 120 tall, so it is wholly
    // hidden with 14 to spare; at `k` 1 it rests 16 below the edge.
    const float top = std::round(main->Pos.y + 16 * f - (30 * f + 120 * f) * (1 - k));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 min(left, top), max(left + width, top + height);
    if (s_.uiArt.achievement_toast.Loaded()) {
        DrawNineSlice(list, s_.uiArt.achievement_toast, min, max, 16, 16 * f);
    } else {
        // Without the notice's own picture, the general panel or a plain rectangle serves, and
        // both get the same dark inset behind the words.
        if (s_.uiArt.panel.Loaded()) {
            DrawNineSlice(list, s_.uiArt.panel, min, max, 40, 26 * f);
        } else {
            list->AddRectFilled(min, max, IM_COL32(42, 30, 20, 240), 12 * f);
        }
        list->AddRectFilled(ImVec2(min.x + 14 * f, min.y + 14 * f), ImVec2(max.x - 14 * f, max.y - 14 * f),
                            IM_COL32(6, 8, 12, 184), 8 * f);
    }
    // The time doubles as the shine: the light starts 0.3 seconds in and takes one second to
    // cross. The clamp keeps values past either end outside 0 to 1, where DrawBadge draws no
    // light.
    DrawBadge(list, medal->id, ImVec2(left + 26 * f + 40 * f, top + 60 * f), 40 * f, true, false,
              float(std::clamp(t - 0.3, -1.0, 2.0)));
    ImFont* heading = HeadingFont(s_.kit);
    // The badge ends 106 units from the left edge, so the text starts 26 units after it.
    const float x = left + 30 * f + 80 * f + 22 * f;
    ShadowedText(list, ImGui::GetFont(), 20 * f, ImVec2(x, top + 22 * f), IM_COL32(184, 230, 140, 255), "Achievement!");
    ShadowedText(list, heading, 32 * f, ImVec2(x, top + 44 * f), IM_COL32(255, 232, 144, 255), medal->title.c_str());
    ShadowedText(list, ImGui::GetFont(), 20 * f, ImVec2(x, top + 80 * f), IM_COL32(232, 224, 208, 255),
             medal->description.c_str());
}

// Draws everything in one pass: the backdrop, the board, then a scrolling child with the medals
// three to a row, and last the Back button. The pictures and text go straight to draw lists, which
// don't move ImGui's cursor, so Dummy items and explicit cursor positions make the layout and the
// scrolling height.
void AchievementsScreen::Draw() {
    if (BeginFullScreen("##achievements", false)) {
        const Rect work = MainWorkArea();
        const float m = TitleStage(work).m;
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(ImVec2(work.x, work.y), ImVec2(work.Right(), work.Bottom()), IM_COL32(6, 9, 14, 255));
        if (s_.uiArt.title.Loaded()) {
            const Rect cover = CoverRect(work);
            list->AddImage(s_.uiArt.title.Id(), ImVec2(cover.x, cover.y), ImVec2(cover.Right(), cover.Bottom()));
        }
        // A veil about two thirds opaque over the title picture, so that the board stands out from
        // it.
        list->AddRectFilled(ImVec2(work.x, work.y), ImVec2(work.Right(), work.Bottom()), IM_COL32(4, 6, 10, 168));
        // True only on the frame the window comes up, so the sound isn't started again on later
        // frames.
        if (ImGui::IsWindowAppearing()) s_.audio.Play("achievement_page", 1);

        const std::vector<Medal>& table = MedalTable();
        const vesk::Records& records = s_.settings.records;
        int earnedCount = 0;
        // Counts through the table and not through the records, so a recorded medal the table
        // doesn't have can't push the count above the total.
        for (const Medal& medal : table) earnedCount += records.HasMedal(medal.id) ? 1 : 0;

        const float b = std::min(work.width - 40 * m, 1500 * m);
        // The board starts 30 units down and ends 110 above the bottom. The Back button's top is
        // 94 above the bottom, so 16 units stay free between them.
        const float h = work.height - 140 * m;
        const float left = std::round((work.x + work.x + work.width - b) / 2);
        const float top = std::round(30 * m + work.y);
        // Row text and title grow with the layout but never fall below the current font size, so a
        // small window keeps them readable.
        const float R = std::max(28 * m, ImGui::GetFontSize());
        const float T = std::max(56 * m, 1.5f * ImGui::GetFontSize());
        ImFont* heading = HeadingFont(s_.kit);
        auto titleText = [&] {
            ShadowedText(list, heading, T, ImVec2(left + 60 * m, top + 40 * m), IM_COL32(244, 230, 196, 255), "Achievements");
        };
        float listTop = top + 40 * m + 1.4f * T;
        if (s_.uiArt.achievements_board.Loaded()) {
            list->AddImage(s_.uiArt.achievements_board.Id(), ImVec2(left, top), ImVec2(left + b, top + h));
            if (s_.uiArt.achievements_header.Loaded()) {
                // The header is drawn four times as wide as it is high, with its middle 9.8% down
                // the board. The list then begins at 19%, below it.
                const float hw = 0.46f * b, hh = hw / 4;
                const ImVec2 at(std::round(left + (b - hw) / 2), std::round(top + 0.098f * h - hh / 2));
                list->AddImage(s_.uiArt.achievements_header.Id(), at, ImVec2(at.x + hw, at.y + hh));
            } else {
                titleText();
            }
            listTop = top + 0.19f * h;
        } else {
            DrawNineSlice(list, s_.uiArt.panel, ImVec2(left, top), ImVec2(left + b, top + h), 40, 34 * m);
            list->AddRectFilled(ImVec2(left + 26 * m, top + 26 * m), ImVec2(left + b - 26 * m, top + h - 26 * m),
                                IM_COL32(6, 8, 12, 176), 8 * m);
            titleText();
        }
        char count[48];
        std::snprintf(count, sizeof count, "%d of %zu", earnedCount, table.size());
        // The count is measured so that it can end 60 units short of the board's right edge,
        // however many digits it has.
        const ImVec2 cs = heading->CalcTextSizeA(0.7f * T, 1e30f, 0, count);
        ShadowedText(list, heading, 0.7f * T, ImVec2(left + b - 60 * m - cs.x, top + 46 * m), IM_COL32(255, 232, 144, 255),
                 count);

        const float listX = left + 64 * m;
        ImGui::SetCursorScreenPos(ImVec2(listX, listTop));
        if (ImGui::BeginChild("##achRows", ImVec2(left + b - 30 * m - listX, top + h - 40 * m - listTop), false,
                              ImGuiWindowFlags_NoBackground)) {
            ImDrawList* rows = ImGui::GetWindowDrawList();
            const float cw = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize) / 3;
            const float rowHeight = 140 * m;
            const float G = 1.05f * R;
            // A badge grown by hovering, put aside while the rows are drawn. Drawn in its turn, it
            // would be covered by the cells that come after it.
            struct Raised {
                std::string id;
                ImVec2 centre;
                float half;
                bool earned;
                bool secret;
            };
            std::vector<Raised> raised;
            // Group keys with their headings, in the order shown. A medal whose group isn't among
            // the keys gets no row, though it still counts in the totals above.
            const char* const groups[][2] = {
                {"friends", "Vesk Friends"}, {"progress", "Progress"}, {"totals", "Totals"}, {"feats", "Feats"}};
            for (const auto& group : groups) {
                ImGui::Dummy(ImVec2(1, 8 * m));
                const ImVec2 at = ImGui::GetCursorScreenPos();
                ShadowedText(rows, heading, G, ImVec2(at.x + 10 * m, at.y), IM_COL32(184, 230, 140, 255), group[1]);
                if (std::string(group[0]) == "friends") {
                    // The player's friend code is outside text: it is drawn as it is.
                    const std::string note =
                        !s_.friends.Joined()        ? "Join Vesk Friends (from the title) to earn these"
                        : s_.friends.me.code.empty() ? std::string()
                                                  : "Your friend code: " + s_.friends.me.code + "  (share it: every friend counts)";
                    if (!note.empty())
                        ShadowedText(rows, ImGui::GetFont(), 0.75f * R, ImVec2(at.x + 260 * m, at.y + 0.25f * R),
                                     IM_COL32(192, 182, 166, 255), note.c_str());
                }
                // Moves the cursor past the heading, which was drawn on the draw list and so took
                // no room of its own.
                ImGui::Dummy(ImVec2(1, 1.5f * R));
                int column = 0;
                ImVec2 rowAt = ImGui::GetCursorScreenPos();
                for (const Medal& medal : table) {
                    if (medal.group != group[0]) continue;
                    const bool earned = records.HasMedal(medal.id);
                    const ImVec2 cell(rowAt.x + float(column) * cw, rowAt.y);
                    ImGui::SetCursorScreenPos(cell);
                    ImGui::PushID(medal.id.c_str());
                    // The button is there for its hover and focus state, so a badge also rises
                    // when reached by keyboard or pad; its press isn't used. The medal's id on the
                    // ID stack lets every cell share one label, and the lower bound of 1 keeps a
                    // narrow window from asking for the zero size ImGui forbids.
                    ImGui::InvisibleButton("##ach", ImVec2(std::max(cw - 4 * m, 1.0f), rowHeight - 4 * m));
                    ImGui::PopID();
                    const bool hovered = ImGui::IsItemHovered() || ImGui::IsItemFocused();
                    // A reference into the map, so the new amount is kept for the next frame. A
                    // medal seen for the first time starts at 0.
                    float& amount = medalHover[medal.id];
                    const float target = hovered ? 1.0f : 0.0f;
                    // Closes a share of the gap each frame: at 60 frames a second 12/60, a fifth
                    // of what is left. The cap at 1 makes a frame longer than 1/12 second land on
                    // the target instead of passing it.
                    amount = s_.settings.motion ? amount + (target - amount) * std::min(12 * s_.kit.frameTime, 1.0f) : target;
                    const ImVec2 centre(cell.x + 14 * m + 50 * m, cell.y + 70 * m);
                    // The easing only comes near 0 and doesn't quite reach it, so below this small
                    // amount the badge counts as at rest.
                    if (amount > 0.01f) {
                        const float half = (1 + 0.4f * amount) * 50 * m;
                        // The half side grows from 50 to 70 units, and the centre moves left by
                        // the same growth. The right edge therefore stays 114 units into the cell,
                        // clear of the text at 128.
                        raised.push_back({medal.id, ImVec2(centre.x - (half - 50 * m), centre.y), half, earned, medal.secret});
                    } else {
                        DrawBadge(rows, medal.id, centre, 50 * m, earned, medal.secret, -1);
                    }
                    const MedalFace face = FaceOf(medal, earned);
                    const float x = cell.x + 128 * m;
                    const float wrap = cw - 128 * m - 16 * m;
                    ShadowedText(rows, heading, R, ImVec2(x, cell.y + 14 * m),
                             earned ? IM_COL32(255, 232, 144, 255) : IM_COL32(244, 230, 196, 255), face.title.c_str());
                    ShadowedText(rows, ImGui::GetFont(), 0.72f * R, ImVec2(x, cell.y + 14 * m + 1.15f * R),
                             earned ? IM_COL32(244, 230, 196, 255) : IM_COL32(192, 182, 166, 255),
                             face.description.c_str(), wrap);
                    if (face.progress) {
                        const std::int64_t value = s_.medals.CounterValue(medal.counter);
                        // Divides as doubles, so that 30 of 40 gives 0.75 and not 0. A threshold
                        // of 0 counts as 1 to avoid dividing by zero, and a counter past its goal
                        // stays at a full bar.
                        const float fraction =
                            std::clamp(float(double(value) / double(std::max<std::int64_t>(medal.threshold, 1))), 0.0f, 1.0f);
                        const ImVec2 barMin(x, cell.y + rowHeight - 32 * m);
                        const ImVec2 barMax(x + std::min(260 * m, wrap), cell.y + rowHeight - 16 * m);
                        if (s_.uiArt.progress_bar.Loaded() && s_.uiArt.progress_fill.Loaded()) {
                            rows->AddImage(s_.uiArt.progress_bar.Id(), barMin, barMax);
                            if (fraction > 0) {
                                // The same share cuts both the drawn width and the picture's right
                                // texture edge, so the fill is cropped and not squeezed.
                                const float q = ProgressFillShare(fraction);
                                rows->AddImage(s_.uiArt.progress_fill.Id(), barMin,
                                               ImVec2(barMin.x + (barMax.x - barMin.x) * q, barMax.y), ImVec2(0, 0),
                                               ImVec2(q, 1));
                            }
                        } else {
                            rows->AddRectFilled(barMin, barMax, IM_COL32(32, 34, 38, 255), 4 * m);
                            // Any progress above zero gets at least 8 units of bar, room for its
                            // two rounded corners of 4.
                            if (fraction > 0)
                                rows->AddRectFilled(
                                    barMin,
                                    ImVec2(std::max(barMin.x + (barMax.x - barMin.x) * fraction, barMin.x + 8 * m), barMax.y),
                                    IM_COL32(143, 209, 79, 255), 4 * m);
                        }
                        char progress[64];
                        // The value shown stops at the goal: a counter of 57 for a goal of 50
                        // reads "50 / 50". The casts match the type the format expects.
                        std::snprintf(progress, sizeof progress, "%lld / %lld",
                                      static_cast<long long>(std::min(value, medal.threshold)),
                                      static_cast<long long>(medal.threshold));
                        ShadowedText(rows, ImGui::GetFont(), 0.6f * R, ImVec2(barMax.x + 8 * m, barMin.y - 0.15f * R),
                                 IM_COL32(192, 182, 166, 255), progress);
                    }
                    if (++column == 3) {
                        column = 0;
                        // Back to the row's left edge, then one item of full row height: the
                        // cursor lands at the start of the next row, with ImGui's item spacing
                        // included.
                        ImGui::SetCursorScreenPos(rowAt);
                        ImGui::Dummy(ImVec2(1, rowHeight));
                        rowAt = ImGui::GetCursorScreenPos();
                    }
                }
                // Closes a row left part full. In a group of four, one cell stands in the second
                // row and its height is added here; with three or six, the loop has already moved
                // on and nothing is added.
                ImGui::SetCursorScreenPos(rowAt);
                if (column > 0) ImGui::Dummy(ImVec2(1, rowHeight));
            }
            // Passing false replaces the child's clipping instead of narrowing it, so a grown
            // badge in the first column isn't cut at the list's left edge. The limit is now the
            // board, 6 units in from each side.
            rows->PushClipRect(ImVec2(left + 6 * m, top), ImVec2(left + b - 6 * m, top + h), false);
            for (const Raised& r : raised) {
                rows->AddCircleFilled(r.centre, 1.08f * r.half, IM_COL32(255, 216, 128, 48), 48);
                DrawBadge(rows, r.id, r.centre, r.half, r.earned, r.secret, -1);
            }
            rows->PopClipRect();
            ImGui::Dummy(ImVec2(1, 20 * m));
        }
        // Needed whatever BeginChild returned, like End for the window below.
        ImGui::EndChild();

        ImGui::SetCursorScreenPos(ImVec2(work.x + 24 * m, work.y + work.height - 24 * m - 70 * m));
        const bool back = UiButton(s_.kit, "Back", ImVec2(240 * m, 70 * m), true, 1);
        const bool cancel = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
                            ImGui::GetNavInputAmount(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed) > 0;
        // Leaving by button, Escape or pad leads to the screen number stored in `backTo`, so
        // whoever opens this screen must have set it.
        if (back || cancel) s_.navigator.Show(ScreenId(backTo));
    }
    ImGui::End();
}

}  // namespace qz
