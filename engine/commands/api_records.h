#pragma once
// Records that describe the script API beyond the commands: functions, events,
// settings, plugin functions and types, each with its arguments and the layer it
// comes from. The records and their makers are plain values defined here in full,
// so that the foundation's settings store can read a game's declared settings
// without linking the command system; the process-wide list and the text forms
// live in api_records.cpp.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk::api {

// Where an item comes from.
enum class Layer : std::uint8_t { Engine = 0, Series = 1, Game = 2 };

// What an item describes.
enum class Kind : std::uint8_t { Function = 1, Event = 2, Setting = 3, PluginFunction = 4, Type = 5 };

// One parameter, result or field.
struct Arg {
    std::string name;         // may be empty for a result
    std::string type;         // "text", "int", "number", "bool", "list", ... or a Luau type
    std::string description;  // one sentence for the reference
    std::string defaultText;  // empty when there is none
    bool required = true;     // true for a required parameter and for every result
    double minimum = -1e9;
    double maximum = 1e9;
    std::vector<std::string> choices;  // empty when the value is free

    Arg() = default;
    // A required argument.
    Arg(std::string name, std::string type, std::string description)
        : name(std::move(name)), type(std::move(type)), description(std::move(description)) {}

    // An optional argument; it carries no default.
    static Arg Optional(std::string name, std::string type, std::string description) {
        Arg arg(std::move(name), std::move(type), std::move(description));
        arg.required = false;
        return arg;
    }

    // A result: the type comes first, the name (which may be empty) second.
    static Arg Returns(std::string type, std::string name) {
        return Arg(std::move(name), std::move(type), std::string());
    }
};

// One function, event, setting, plugin function or type of the script API.
struct Item {
    Kind kind = Kind::Function;
    std::string name;         // as scripts write it: "qz.score", "start", a setting's key
    std::string description;  // the sentence shown in the reference
    std::vector<Arg> parameters;  // parameters, an event's fields, or a setting's one entry
    std::vector<Arg> results;     // a function's results
    Layer layer = Layer::Game;    // set again when the item is registered
    std::string code;   // a Luau-written function's source, or the Luau type a type item names
    std::string after;  // for a setting: the key of the setting it is placed after
    bool tableArgument = false;  // a plugin function that takes one table of named fields

    static Item Function(std::string name, std::vector<Arg> parameters, std::vector<Arg> results,
                         std::string description, std::string code = std::string()) {
        Item item = Make(Kind::Function, std::move(name), std::move(description));
        item.parameters = std::move(parameters);
        item.results = std::move(results);
        item.code = std::move(code);
        return item;
    }

    // Each field name becomes a required argument with no type or description.
    static Item Event(std::string name, const std::vector<std::string>& fields, std::string description) {
        Item item = Make(Kind::Event, std::move(name), std::move(description));
        for (const std::string& field : fields) item.parameters.emplace_back(field, std::string(), std::string());
        return item;
    }

    // A setting the game or series declares; its one parameter holds the key, type and default.
    static Item Setting(std::string name, std::string type, std::string defaultText, std::string description,
                        std::string after = std::string()) {
        Item item = Make(Kind::Setting, std::move(name), std::move(description));
        Arg entry(item.name, std::move(type), std::string());
        entry.defaultText = std::move(defaultText);
        entry.required = false;
        item.parameters.push_back(std::move(entry));
        item.after = std::move(after);
        return item;
    }

    static Item PluginFunction(std::string name, std::vector<Arg> parameters, std::vector<Arg> results,
                               std::string description, bool tableArgument) {
        Item item = Make(Kind::PluginFunction, std::move(name), std::move(description));
        item.parameters = std::move(parameters);
        item.results = std::move(results);
        item.tableArgument = tableArgument;
        return item;
    }

    static Item Type(std::string name, std::string description, std::string luauType) {
        Item item = Make(Kind::Type, std::move(name), std::move(description));
        item.code = std::move(luauType);
        return item;
    }

private:
    static Item Make(Kind kind, std::string name, std::string description) {
        Item item;
        item.kind = kind;
        item.name = std::move(name);
        item.description = std::move(description);
        return item;
    }
};

// Merges items into a list: each copy gets the layer and replaces, in place, an item of
// the same kind and exactly the same name, or is appended when there is none.
void Merge(std::vector<Item>& list, const std::vector<Item>& items, Layer layer);

// The process-wide API list, built by the script engine and read by everything else.
const std::vector<Item>& AllItems();

// Merges items into the process-wide list (main thread, or under the builder's one-time start).
void Register(const std::vector<Item>& items, Layer layer);

// The items of one kind, in list order, pointing into the list.
std::vector<const Item*> ItemsOfKind(const std::vector<Item>& list, Kind kind);

// "name(a, [b]) -> x, y": optional parameters in brackets, a nameless result by its type.
std::string Signature(const Item& item);

// The parameters' names joined with ", ".
std::string ArgNames(const Item& item);

// The argument's Luau type: its quoted choices joined with " | ", else one from its type name.
std::string LuauType(const Arg& arg);

}  // namespace vesk::api
