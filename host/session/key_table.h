// The window's keys, each with what it does: the one table --help, the manual page's KEYS
// section, the README's table and the window's help overlay are written from, and that
// the window's own key handling is checked against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KeyAction : std::uint8_t {
    pause,
    step,
    seek_10s,
    seek_minute,
    seek_share,
    seek_part,
    restart,
    fast,
    wheel,
    timeline,
    mute,
    volume,
    calm,
    full_screen,
    screenshot,
    record,
    help,
    end_show,
};

struct KeyHelp {
    KeyAction action;
    // The keys as a viewer reads them, ", " between them: "Space, P, Pause", "Shift+Left".
    std::string_view keys;
    std::string_view does;
    std::string_view brief;  // the help overlay's few words
};

inline constexpr auto key_table = std::to_array<KeyHelp>({
    {KeyAction::pause, "Space, P, Pause", "pause and go on (picture, sound and the show's time stop)",
     "pause and go on"},
    {KeyAction::step, "., ,", "paused: one retrace on, one back", "paused: step on, back"},
    {KeyAction::seek_10s, "Left, Right", "10 s back, on (with Shift: 1 s); presses during a seek add up",
     "10 s back, on; Shift 1 s"},
    {KeyAction::seek_minute, "Down, Up", "one minute back, on", "a minute back, on"},
    {KeyAction::seek_share, "0-9", "go to 0 %, 10 %, ... 90 % of the show", "0 %-90 % of the show"},
    {KeyAction::seek_part, "Page Up, Page Down",
     "back to the start of the part (in its first 2 s: the part before), the next part", "the part's start, next"},
    {KeyAction::restart, "Home", "the show from its start", "from the start"},
    {KeyAction::fast, "Tab", "held: four times as fast, silent", "held: four times as fast"},
    {KeyAction::wheel, "Wheel", "10 s on (up) or back (down)", "10 s on, back"},
    {KeyAction::timeline, "O", "the timeline (it also shows while the pointer moves); press or drag on it to go there",
     "the timeline"},
    {KeyAction::mute, "M", "mute and unmute", "mute"},
    {KeyAction::volume, "+, -", "the volume in steps of 10 %", "volume up, down"},
    {KeyAction::calm, "C", "the calm view on and off: the intro's flicker blended into a steady fade", "calm view"},
    {KeyAction::full_screen, "F, F11, Alt+Enter, Double-click", "full screen and back", "full screen"},
    {KeyAction::screenshot, "S, F12",
     "save the screen as shown (never the timeline or this list), 1600 x 1200, as vompa-0001.png, ... in the "
     "current folder",
     "save a screenshot"},
    {KeyAction::record, "R",
     "record from the moment shown until R again or the show's end, as vompa-0001.mkv, ... in the current folder",
     "record, stop"},
    {KeyAction::help, "F1, H, ?", "show and hide this list of keys", "this list"},
    {KeyAction::end_show, "Esc, Q",
     "end the show (in full screen Esc first leaves full screen); closing the window does the same, a second close "
     "or Ctrl+C quits at once",
     "end the show"},
});

// The table's names for what the mouse does, beside the keys.
inline constexpr std::string_view wheel_gesture = "Wheel", double_click_gesture = "Double-click";
constexpr bool is_pointer_gesture(std::string_view key) { return key == wheel_gesture || key == double_click_gesture; }

// The keys of one row, one by one ("Shift+Left" stays whole, "0-9" stands for ten).
std::vector<std::string_view> split_keys(std::string_view keys);

// --help's list: one row a key, the keys in a column of their own.
std::string key_usage_text();
// The manual page's KEYS section (roff), from ".SH KEYS" to the end of the last key.
std::string key_manual_section();
// The README's table of keys, its header rows included (Markdown).
std::string key_markdown_table();
