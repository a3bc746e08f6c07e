#pragma once
// <regex> for our code. GCC 12 warns that the library's own regex states may be used
// uninitialised when it inlines their moves (a known false positive in the library's
// headers, not in our code), so the warning is off for that header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
