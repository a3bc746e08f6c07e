// The reference page's style sheet: a light look, and a dark one when the system asks.
#include "engine/script/reference/markdown_html.h"

namespace vesk::script {

// The pointer is to a string literal, so it stays valid for the whole run and nobody frees it. The
// text goes into the page's style element unescaped, so it must not contain that element's end
// tag. The rules for "wrap" and "brand" match class names that MarkdownToHtml writes, so both
// places must change together.
const char* ReferenceStyleSheet() {
    // Colours are named once at the top and named again for the dark look, and the rules below use
    // only the names, so a new colour needs a value in both blocks. The zero minimum width of the
    // main column lets wide tables and code scroll inside it instead of stretching the page.
    return R"css(
:root {
  --bg: #F7F4E9; --panel: #EFE4CE; --text: #344A4E; --muted: #5F7377;
  --accent: #276369; --accent2: #DC8168; --code: #EAE2CF; --line: #D9CCB0;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #1D2628; --panel: #263235; --text: #E8E2D2; --muted: #A9B5B2;
    --accent: #6FC1C4; --accent2: #E9A08A; --code: #2E3B3E; --line: #3B4A4D;
  }
}
* { box-sizing: border-box; }
html { scroll-behavior: smooth; }
body {
  margin: 0; color: var(--text); background: var(--bg); font-size: 16px; line-height: 1.6;
  font-family: "Segoe UI", system-ui, -apple-system, "Helvetica Neue", Arial, sans-serif;
}
.wrap { display: flex; max-width: 1280px; margin: 0 auto; }
nav {
  position: sticky; top: 0; align-self: flex-start; flex: 0 0 250px; width: 250px; height: 100vh;
  overflow-y: auto; padding: 24px 16px; border-right: 1px solid var(--line);
}
nav .brand { font-weight: bold; color: var(--accent); margin-bottom: 12px; }
nav a {
  display: block; color: var(--muted); font-size: 14px; text-decoration: none; padding: 2px 8px;
  border-radius: 6px;
}
nav a:hover { background: var(--panel); }
main { flex: 1; min-width: 0; padding: 32px 48px 64px; }
h1, h2 { color: var(--accent); }
h2 { border-bottom: 2px solid var(--line); padding-bottom: 4px; margin-top: 40px; }
a { color: var(--accent); }
code {
  font-family: Consolas, "DejaVu Sans Mono", Menlo, monospace; background: var(--code); border-radius: 4px;
  padding: 1px 4px;
}
pre {
  background: var(--code); border-radius: 6px; overflow-x: auto; padding: 12px 16px;
  border-left: 4px solid var(--accent2);
}
pre code { background: none; padding: 0; }
table { border-collapse: collapse; display: block; overflow-x: auto; margin: 12px 0; }
th, td { border: 1px solid var(--line); padding: 4px 10px; text-align: left; vertical-align: top; }
th { background: var(--panel); }
blockquote {
  background: var(--panel); border-left: 4px solid var(--accent2); border-radius: 0 6px 6px 0;
  margin: 12px 0; padding: 4px 16px;
}
@media (max-width: 820px) {
  nav { display: none; }
  main { padding: 16px; }
}
)css";
}

}  // namespace vesk::script
