/*
 * Derives the reference's labels from the current product identity and puts texts into the forms
 * that table cells, links and command groups need, keeping no state between calls.
 */
#include "engine/script/reference/reference_labels.h"

#include "engine/foundation/product_info.h"
#include "engine/script/reference/markdown_html.h"

namespace vesk::script {
namespace {

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

ReferenceLabels CurrentReferenceLabels() {
    const ProductInfo& info = ProductInfo::Current();
    ReferenceLabels labels;
    labels.title = Text(info.title);
    labels.displayTitle = Text(info.displayTitle);
    // Only the pointer counts, so an empty series text still gives "Engine API".
    labels.series = info.series != nullptr;
    labels.engineSection = labels.series ? "Engine API" : "VESK";
    labels.gameSection = labels.series ? labels.displayTitle + " API" : labels.displayTitle;
    labels.engineTag = labels.series ? "Engine" : "VESK";
    labels.gameTag = labels.displayTitle;
    labels.scriptGlobal = info.scriptGlobal && *info.scriptGlobal ? info.scriptGlobal : "vx";
    return labels;
}

std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// Line breaks go first, since one would end the table row; "a|b" becomes "a\|b".
std::string TableCell(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : OneLine(text)) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string Anchor(std::string_view text) { return HeadingId(text); }

// Without a dot, find gives npos and substr keeps everything. The result points into the caller's
// text and must not outlive it.
std::string_view GroupOf(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace vesk::script
