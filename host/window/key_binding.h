// Which row of the key table (host/session/key_table.h) a pressed key belongs to, by the
// key's name as SDL gives it ("Space", "PageUp", "Keypad +"): the window's keys are the
// table's, so --help, the manual page and the help overlay list exactly what works.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/session/key_table.h"

struct KeyPress {
    KeyAction action;
    // Which of the row's keys: 0 the first (Left: back, Right: on; the digits their own
    // value), and for the keys written for the viewer differently from SDL's name, the
    // place of the key they stand for.
    int index = 0;
};

struct KeyModifiers {
    bool shift = false, alt = false, ctrl = false;
};

// The row `sdl_name` with `modifiers` belongs to; nothing for the keys the show takes.
std::optional<KeyPress> key_press(std::string_view sdl_name, KeyModifiers modifiers);
