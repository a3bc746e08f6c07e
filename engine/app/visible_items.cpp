/*
 * Keeps a searchable list of the labelled items and windows drawn in each interface frame. A
 * report passes through the two item hooks, which pair an item's rectangle with its label, and
 * Record, which clips, filters and stores it. The first report of a new frame turns the list being
 * filled into the complete one that FindVisibleItem searches. All of it shares the one state in
 * VisibleItems, without a lock, so it belongs on the interface's thread.
 */
#include "engine/app/visible_items.h"

#include "engine/app/item_text.h"

namespace vesk::app {
namespace {

// A new interface frame starts a new list; the one before becomes the last complete one.
void CheckFrame(VisibleItemsState& items, const ImGuiContext& g) {
    // The change happens at the first report, not when the frame starts: frame 10's items stay in
    // `current` until something is reported in frame 11.
    if (items.frame == g.FrameCount) return;
    items.previous.swap(items.current);
    items.current.clear();
    items.frame = g.FrameCount;
    // A label still waiting must not attach itself to an item of the new frame.
    items.waitingId = 0;
    items.waitingLabel.clear();
}

void Record(VisibleItemsState& items, const ImGuiContext& g, ImGuiID id, const char* label, ImRect rect, bool clip) {
    ImGuiWindow* window = g.CurrentWindow;
    if (window == nullptr || label == nullptr) return;
    // An item scrolled wholly out of view collapses onto the clip edge here, and the size test
    // below drops it.
    if (clip) rect.ClipWithFull(window->ClipRect);
    if (rect.GetWidth() < 1 || rect.GetHeight() < 1) return;
    std::string readable = ReadableLabel(label);
    if (readable.empty()) return;
    const ImGuiWindow* root = window->RootWindow != nullptr ? window->RootWindow : window;
    VisibleItem item;
    // Kept as they are drawn: cut to a short text's bound.
    item.window = ItemText(ReadableLabel(root->Name));
    item.label = ItemText(readable);
    item.rect = rect;
    item.windowRect = ImRect(root->Pos, ImVec2(root->Pos.x + root->Size.x, root->Pos.y + root->Size.y));
    item.id = id;
    items.current.push_back(std::move(item));
}

}  // namespace

VisibleItemsState& VisibleItems() {
    static VisibleItemsState items;
    return items;
}

// "Save##file" gives "Save", "##search" gives "search", and "###id" gives nothing, since the "###"
// cut comes first.
std::string ReadableLabel(std::string_view label) {
    const size_t hashes3 = label.find("###");
    if (hashes3 != std::string_view::npos) label = label.substr(0, hashes3);
    if (label.substr(0, 2) == "##") {
        label = label.substr(2);
    } else {
        const size_t hashes = label.find("##");
        if (hashes != std::string_view::npos) label = label.substr(0, hashes);
    }
    const size_t first = label.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = label.find_last_not_of(" \t");
    return std::string(label.substr(first, last - first + 1));
}

void ItemAddedHook(ImGuiContext* context, ImGuiID id, const ImRect&, const ImGuiLastItemData* item) {
    VisibleItemsState& items = VisibleItems();
    const ImGuiContext& g = *context;
    CheckFrame(items, g);
    items.lastId = id;
    items.lastRect = item != nullptr ? item->Rect : g.LastItemData.Rect;
    // The label came before its item; now that the rectangle is known, the two are recorded
    // together.
    if (items.waitingId != 0 && items.waitingId == id) {
        const std::string label = std::move(items.waitingLabel);
        items.waitingId = 0;
        items.waitingLabel.clear();
        Record(items, g, id, label.c_str(), items.lastRect, true);
    }
}

void ItemInfoHook(ImGuiContext* context, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
    VisibleItemsState& items = VisibleItems();
    const ImGuiContext& g = *context;
    CheckFrame(items, g);
    const ImGuiWindow* window = g.CurrentWindow;
    // The current window's own id means the window itself is reported, so its full rectangle is
    // used, unclipped.
    if (window != nullptr && id == window->ID) {
        Record(items, g, id, label, ImRect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y)),
               false);
    } else if (id != items.lastId) {
        // The item isn't added yet, so its label is copied and waits for ItemAddedHook. There is
        // one place: a second waiting label replaces the first.
        items.waitingId = id;
        items.waitingLabel = label != nullptr ? label : "";
    } else {
        Record(items, g, id, label, items.lastRect, true);
    }
}

void LogHook(ImGuiContext*, const char*, ...) {}

void NoteLastItem(const char* label) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr) return;
    const ImGuiLastItemData& item = context->LastItemData;
    // Added first, so that lastId matches and the next call records the label at once instead of
    // leaving it waiting.
    ItemAddedHook(context, item.ID, item.Rect, &item);
    ItemInfoHook(context, item.ID, label, item.StatusFlags);
}

void NoteWindows() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr) return;
    ImGuiContext& g = *context;
    ImGuiWindow* before = g.CurrentWindow;
    for (ImGuiWindow* window : g.Windows) {
        // Windows with a parent are passed over, but items drawn in them are still recorded under
        // their root window.
        if (!window->Active || window->Hidden || window->ParentWindow != nullptr) continue;
        if (window->IsFallbackWindow && !window->WriteAccessed) continue;  // the library's unused "Debug"
        // ItemInfoHook tells a window from an item by comparing the id with the current window's,
        // so each window is made current in turn and the real one put back afterwards.
        g.CurrentWindow = window;
        ItemInfoHook(context, window->ID, window->Name, 0);
    }
    g.CurrentWindow = before;
}

bool BeginNotedMenu(const char* label, bool enabled) {
    const bool open = ImGui::BeginMenu(label, enabled);
    // A closed menu leaves its own item as the last one; an open one has already begun its popup,
    // so the item must be fetched from the parent.
    if (!open) {
        NoteLastItem(label);
        return false;
    }
    NoteOpenerItem(label);
    return true;
}

void NoteOpenerItem(const char* label) {
    // An open menu or combo has begun its popup window; its own item is the last one its
    // parent window drew, kept on the window stack, and is reported as that window's.
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr) return;
    ImGuiContext& g = *context;
    const int depth = g.CurrentWindowStack.Size;
    // Both the popup and the window under it must be on the stack.
    if (depth < 2) return;
    const ImGuiLastItemData item = g.CurrentWindowStack[depth - 1].ParentLastItemDataBackup;
    ImGuiWindow* popup = g.CurrentWindow;
    // Record takes the clip rectangle and root name from the current window, so the parent stands
    // in while the item is reported.
    g.CurrentWindow = g.CurrentWindowStack[depth - 2].Window;
    ItemAddedHook(context, item.ID, item.Rect, &item);
    ItemInfoHook(context, item.ID, label, item.StatusFlags);
    g.CurrentWindow = popup;
}

// The pointer leads into `previous`, so it holds only until the first report of the next frame,
// which clears that list.
const VisibleItem* FindVisibleItem(std::string_view label) {
    for (const VisibleItem& item : VisibleItems().previous)
        if (item.label == label) return &item;
    return nullptr;
}

}  // namespace vesk::app
