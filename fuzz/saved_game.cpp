// The saved game with its seal and triggers: a text that is not carried on leaves the
// session and triggers as they were; one that is carried on gives no error, and the game
// written back from what was read carries on again with the same reason, its seal intact.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/commands/triggers.h"
#include "engine/foundation/json.h"
#include "fuzz/world_baseline.h"
#include "game/app/saved_game.h"
#include "game/core/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const vesk::json::Value baseline = qz::fuzz::BaselineSession().ToJson();
    qz::Session session = qz::fuzz::BaselineSession();
    vesk::TriggerStore triggers;
    triggers.FromJson(vesk::json::Value::Array());
    const vesk::json::Value triggersBefore = triggers.ToJson();

    const qz::CarriedGame carried = qz::ReadSavedGame(text, session, triggers);
    if (!carried.carried) {
        if (!(session.ToJson() == baseline) || !(triggers.ToJson() == triggersBefore)) std::abort();
        return 0;
    }
    if (!carried.error.empty()) std::abort();

    const std::string written = vesk::json::ToText(qz::SavedGameDocument(session, triggers, carried.reason));
    qz::Session again = qz::fuzz::BaselineSession();
    vesk::TriggerStore triggersAgain;
    const qz::CarriedGame second = qz::ReadSavedGame(written, again, triggersAgain);
    if (!second.carried || !second.error.empty() || second.reason != carried.reason) std::abort();
    if (!(again.ToJson() == session.ToJson()) || !(triggersAgain.ToJson() == triggers.ToJson())) std::abort();
    return 0;
}
