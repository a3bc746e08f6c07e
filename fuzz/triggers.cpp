// The saved game's triggers: any JSON gives a store without failing, and the store's
// own form reads back into a store that writes the same form again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/commands/triggers.h"
#include "engine/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::json::Value value;
    if (!vesk::json::Parse(text, value).ok) return 0;
    vesk::TriggerStore store;
    store.FromJson(value);
    const vesk::json::Value saved = store.ToJson();
    vesk::TriggerStore again;
    again.FromJson(saved);
    if (again.triggers.size() != store.triggers.size() || !(again.ToJson() == saved)) std::abort();
    // Events reach the read triggers without trouble.
    store.RecordEvent("result", {vesk::json::Value("won")});
    store.RecordEvent("line", {});
    return 0;
}
