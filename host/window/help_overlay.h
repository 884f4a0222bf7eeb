// The help on F1, H and ?: every key of the key table in two columns, the keys and what
// they do, on a dark panel in the middle of the window. Drawn by the host at the window's
// resolution over the finished picture, as the timeline is, so that screenshots,
// recordings and the trace never hold it.
#pragma once

#include <cstdint>
#include <span>

// Where the panel lies and how large its text is in a window of the given size.
struct HelpLayout {
    int text_scale = 1;
    int left = 0, top = 0, right = 0, bottom = 0;  // the panel
    int keys_x = 0, brief_x = 0, first_row_y = 0, row_height = 0;
};
HelpLayout help_layout(int width, int height);

inline constexpr double help_panel_alpha = 0.85;
inline constexpr std::uint32_t help_key_text = 0xFFFFFF, help_brief_text = 0xDDDDDD;

// Draws the help into XRGB pixels (`pitch` pixels a row).
void draw_help(std::span<std::uint32_t> pixels, int width, int height, int pitch);
