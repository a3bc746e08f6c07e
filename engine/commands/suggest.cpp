#include "engine/commands/suggest.h"

#include <algorithm>

namespace vesk::cmd {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);  // one row as long as the shorter text
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            std::size_t substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Closest(std::string_view text, const std::vector<std::string>& candidates, std::size_t largestDistance) {
    std::size_t best = largestDistance + 1;
    const std::string* pick = nullptr;
    for (const std::string& candidate : candidates) {
        // The distance is at least the difference in length: skip what cannot beat the best,
        // which also keeps a very long text from costing a full comparison per candidate.
        std::size_t gap = text.size() > candidate.size() ? text.size() - candidate.size() : candidate.size() - text.size();
        if (gap >= best) continue;
        std::size_t distance = EditDistance(text, candidate);
        if (distance < best) {
            best = distance;
            pick = &candidate;
        }
    }
    return pick ? *pick : std::string();
}

}  // namespace vesk::cmd
