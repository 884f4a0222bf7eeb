#include "host/window/key_binding.h"

#include <array>
#include <string>

namespace {

// The table's names for keys SDL names otherwise, and other keys that do the same.
struct Alias {
    std::string_view sdl, table;
};
constexpr std::array aliases = {
    Alias{"Escape", "Esc"},
    Alias{"PageUp", "Page Up"},
    Alias{"PageDown", "Page Down"},
    Alias{"=", "+"},
    Alias{"Keypad +", "+"},
    Alias{"Keypad -", "-"},
    Alias{"/", "?"},  // Shift+/ on most layouts
    Alias{"Keypad Enter", "Enter"},
};

std::string_view table_name(std::string_view sdl_name)
{
    for (const Alias& a : aliases)
        if (a.sdl == sdl_name) return a.table;
    if (sdl_name == "Return") return "Enter";
    return sdl_name;
}

}  // namespace

std::optional<KeyPress> key_press(std::string_view sdl_name, KeyModifiers modifiers)
{
    std::string name(table_name(sdl_name));
    if (name == "?" && sdl_name == "/" && !modifiers.shift) return std::nullopt;
    if (name == "Enter") {
        if (!modifiers.alt) return std::nullopt;  // Enter itself is the show's
        name = "Alt+Enter";
    }
    for (const KeyHelp& row : key_table) {
        int index = 0;
        for (const std::string_view key : split_keys(row.keys)) {
            if (key == name && !is_pointer_gesture(key)) return KeyPress{row.action, index};
            ++index;
        }
    }
    return std::nullopt;
}
