/*
 * Supplies the reference writers with the API list, the version text and two callbacks, packed in
 * one value. The scan callback leads to the other function here, which checks an example against
 * the registry and reduces the result to a flag and the game names it uses.
 */
#include "engine/script/reference/program_reference_api.h"

#include "engine/foundation/product_info.h"
#include "engine/script/api_items.h"
#include "engine/script/api_scan.h"

namespace vesk::script {

ExampleUse ExampleUseOf(const std::string& text, const cmd::Registry& registry) {
    const char* title = ProductInfo::Current().displayTitle;
    const ApiView view{registry, ApiItems(), EventNames(), ScriptGlobalName(), {}, title ? title : ""};
    ApiUse use = ScanApiUse(text, view);
    ExampleUse example;
    example.engineOnly =
        use.parsed && !use.runTimeNames && use.game.empty() && use.plugin.empty() && use.unmatched.empty();
    // Moved only after the flag has been worked out, since the flag depends on this list being
    // empty.
    example.game = std::move(use.game);
    return example;
}

ReferenceApi ProgramReferenceApi(const cmd::Registry& registry, GlobalTableMap globalTables) {
    ReferenceApi api;
    api.items = ApiItems();
    api.globalTables = std::move(globalTables);
    api.luauVersion = LuauVersion();
    api.forScriptGlobal = [](const std::string& text) { return ForScriptGlobal(text); };
    api.scanExample = [&registry](const std::string& text) { return ExampleUseOf(text, registry); };
    return api;
}

}  // namespace vesk::script
