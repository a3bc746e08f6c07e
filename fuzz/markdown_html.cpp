// The reference page is made from Markdown that may hold an example script or a help text
// from outside: any bytes give a whole page whose elements all close in order, and no
// byte of the input ever becomes markup of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/reference/markdown_html.h"

namespace {

// The elements the converter writes; anything else after a '<' came from the input.
const std::set<std::string_view>& Known() {
    static const std::set<std::string_view> names = {
        "html", "head", "meta", "title", "style", "body", "div", "nav", "main", "a", "h1", "h2", "h3", "h4",
        "h5", "h6", "p", "pre", "code", "table", "thead", "tbody", "tr", "th", "td", "blockquote", "ul", "ol",
        "li", "strong", "em"};
    return names;
}

void CheckBalanced(const std::string& page) {
    std::vector<std::string_view> open;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        if (page.compare(at, 2, "<!") == 0) continue;
        bool closing = at + 1 < page.size() && page[at + 1] == '/';
        size_t start = at + (closing ? 2 : 1);
        size_t end = page.find_first_of(" >", start);
        if (end == std::string::npos) std::abort();
        std::string_view name(page.data() + start, end - start);
        if (!Known().count(name)) std::abort();
        if (name == "meta") continue;
        if (!closing) {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name) std::abort();
            open.pop_back();
        }
    }
    if (!open.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string page = vesk::script::MarkdownToHtml(input, input.substr(0, 16));
    CheckBalanced(page);
    return 0;
}
