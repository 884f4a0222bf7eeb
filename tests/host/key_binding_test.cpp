// The window's keys are the key table's: every key it lists does its row's action, under
// the name SDL gives the key.
#include <gtest/gtest.h>

#include <string>

#include "host/window/key_binding.h"

namespace {

// SDL's name for a key as the table writes it, and the modifiers it is written with.
std::pair<std::string, KeyModifiers> sdl_key(std::string_view key)
{
    // The table writes keys for a reader, while `key_press` takes SDL's names, so these four need
    // translating. A text not listed here passes through unchanged and without modifiers.
    if (key == "Esc") return {"Escape", {}};
    if (key == "Page Up") return {"PageUp", {}};
    if (key == "Page Down") return {"PageDown", {}};
    if (key == "Alt+Enter") return {"Return", {.alt = true}};
    return {std::string(key), {}};
}

// Takes each row's entries in order and expects `key_press` to give back the row's action and the
// entry's position in that row.
TEST(KeyBinding, EveryKeyOfTheTableDoesItsRowsAction)
{
    int keys = 0;
    for (const KeyHelp& row : key_table) {
        int index = 0;
        for (const std::string_view key : split_keys(row.keys)) {
            SCOPED_TRACE(std::string(key));
            const bool pointer = is_pointer_gesture(key);
            const auto [name, modifiers] = sdl_key(key);
            const std::optional<KeyPress> press = key_press(name, modifiers);
            if (pointer) {
                // A pointer gesture's text is given to `key_press` as well, and has to yield
                // nothing.
                EXPECT_FALSE(press) << "not a key";
            } else {
                ASSERT_TRUE(press);
                EXPECT_EQ(press->action, row.action);
                EXPECT_EQ(press->index, index);
                ++keys;
            }
            // Advances for pointer gestures too, so the expected index is the place in the whole
            // row and not a count of its keys.
            ++index;
        }
    }
    // Keeps the test from passing on an empty table, or on one whose entries nearly all count as
    // pointer gestures.
    EXPECT_GE(keys, 35);
}

TEST(KeyBinding, OtherNamesOfTheSameKeysAndTheKeysLeftToTheShow)
{
    struct Case {
        const char* name;
        KeyModifiers modifiers;
        std::optional<KeyAction> action;
        int index;
    };
    // The index tells apart entries of one action: "Keypad -" is volume with index 1, "Keypad +"
    // volume with index 0. "/" means help only with Shift, and Return does nothing without Alt.
    const Case cases[] = {
        {"=", {}, KeyAction::volume, 0},
        {"Keypad +", {}, KeyAction::volume, 0},
        {"Keypad -", {}, KeyAction::volume, 1},
        {"/", {.shift = true}, KeyAction::help, 2},
        {"?", {}, KeyAction::help, 2},
        {"Keypad Enter", {.alt = true}, KeyAction::full_screen, 2},
        {"Q", {.ctrl = true}, KeyAction::end_show, 1},
        {"Left", {.shift = true}, KeyAction::seek_10s, 0},
        {"/", {}, std::nullopt, 0},
        {"Return", {}, std::nullopt, 0},
        {"A", {}, std::nullopt, 0},
        {"Left Shift", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<KeyPress> press = key_press(c.name, c.modifiers);
        // Compares presence first. When both are empty the loop moves on, so neither optional is
        // read without a value.
        ASSERT_EQ(press.has_value(), c.action.has_value());
        if (!press) continue;
        EXPECT_EQ(press->action, *c.action);
        EXPECT_EQ(press->index, c.index);
    }
}

}  // namespace
