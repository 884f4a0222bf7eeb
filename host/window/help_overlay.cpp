/*
 * Lays out and draws the key table as a two-column panel. The table is measured in characters and
 * lines, the window's size then gives a whole-number text scale, and the panel's places in pixels
 * follow from that. Measuring and drawing split a row's keys with the same function, so the height
 * reserved matches the lines drawn.
 */
#include "host/window/help_overlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/session/key_table.h"
#include "host/window/overlay_canvas.h"

namespace {

constexpr std::string_view title = "keys";
// The keys' column takes this many characters; a row's keys wrap at their commas.
constexpr std::size_t keys_column = 18;

// The keys of a row as the lines they take in the keys' column.
std::vector<std::string> key_lines(std::string_view keys)
{
    // Starts with one empty line, so a row without keys still takes a line beside its brief.
    std::vector<std::string> lines{""};
    for (std::size_t at = 0; at < keys.size();) {
        std::size_t end = keys.find(", ", at);
        // The comma stays with its key and the space after it is skipped: "A, B" gives "A," and
        // then "B".
        end = end == std::string_view::npos ? keys.size() : end + 1;
        const std::string_view piece = keys.substr(at, end - at);
        // The 1 is the joining space: 10 characters and a piece of 7 make 18 and stay together, a
        // piece of 8 wraps. A piece too long for the column gets a line to itself, uncut.
        if (!lines.back().empty() && lines.back().size() + 1 + piece.size() > keys_column) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += piece;
        at = std::min(keys.size(), end + 1);
    }
    return lines;
}

struct Measure {
    std::size_t lines = 0, brief_chars = 0;
};

Measure measure()
{
    Measure m;
    for (const KeyHelp& k : key_table) {
        m.lines += key_lines(k.keys).size();
        m.brief_chars = std::max(m.brief_chars, k.brief.size());
    }
    return m;
}

}  // namespace

HelpLayout help_layout(int width, int height)
{
    // Measured on the first call only, since the window's size has no part in it.
    static const Measure m = measure();
    const int columns = static_cast<int>(keys_column + 2 + m.brief_chars) + 4;  // 2 of margin on each side
    const int rows = static_cast<int>(m.lines) + 3;                             // the title and margins
    // Rows of the font's 8 pixels and 3 between: as large as fits, at most 1/30 of the height.
    const int by_width = width / (columns * glyph_width), by_height = height / (rows * (glyph_height + 3));
    HelpLayout l;
    // The last limit rounds up: heights from 481 to 720 allow scale 3. Where even scale 1 doesn't
    // fit, the panel's edges are held to the window.
    l.text_scale = std::max(1, std::min({by_width, by_height, (height + 239) / 240}));
    const int t = l.text_scale;
    l.row_height = (glyph_height + 3) * t;
    const int panel_width = columns * glyph_width * t, panel_height = rows * l.row_height;
    l.left = std::max(0, (width - panel_width) / 2);
    l.top = std::max(0, (height - panel_height) / 2);
    l.right = std::min(width, l.left + panel_width);
    l.bottom = std::min(height, l.top + panel_height);
    l.keys_x = l.left + 2 * glyph_width * t;
    l.brief_x = l.keys_x + static_cast<int>(keys_column + 2) * glyph_width * t;
    // Two rows down leaves room for the title, drawn half a row below the top; with one row of
    // margin at the bottom these are the 3 rows added to the lines.
    l.first_row_y = l.top + l.row_height * 2;
    return l;
}

void draw_help(std::span<std::uint32_t> pixels, int width, int height, int pitch)
{
    const OverlayCanvas c{pixels, width, height, pitch, 1};
    const HelpLayout l = help_layout(width, height);
    const int t = l.text_scale;
    c.fill(l.left, l.top, l.right, l.bottom, 0x000000, help_panel_alpha);
    c.text(l.keys_x, l.top + l.row_height / 2, title, t, help_key_text);
    int y = l.first_row_y;
    for (const KeyHelp& k : key_table) {
        // The brief stands beside the first line of its keys; y moves on per line of keys, so
        // wrapped keys push the next row down.
        c.text(l.brief_x, y, k.brief, t, help_brief_text);
        for (const std::string& line : key_lines(k.keys)) {
            c.text(l.keys_x, y, line, t, help_key_text);
            y += l.row_height;
        }
    }
}
