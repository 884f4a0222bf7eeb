// What the hosts see of the show, the one way they see it: running it, the song's
// position, what tells its parts apart on the screen, the sizes its files must have, the
// card settings it can use, the font and the icon the host draws with. The show's own
// folders stay behind it; the screen and the palette are the machine's (pc/vga.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace show_view {

// ---- Running it ---------------------------------------------------------------------
// The show from its start until it returns to DOS (through pc::DosExit).
[[noreturn]] void run();
// Every variable of the show back to its value at the program's start.
void reset();

// ---- Where it stands ----------------------------------------------------------------
struct SongPosition {
    unsigned position = 0;  // in the song's order of patterns
    unsigned row = 0;
};
SongPosition song_position();
// Whether the show found the sound card at its start-up.
bool card_found();

// ---- What tells its parts apart -----------------------------------------------------
using Palette = std::span<const std::uint8_t, 768>;  // 6-bit red, green, blue per entry
Palette text_page_palette();
Palette effect_palette();  // the prism's and the landscape's
Palette figure_palette();
Palette end_palette();
// The text pages' background picture without any text (320 x 200).
std::span<const std::uint8_t, 64000> bare_background();
// The palette of the picture file, once the show has read it.
std::optional<Palette> loaded_picture_palette();

// ---- Its files ----------------------------------------------------------------------
// The least size the show can load "chin" and "vompa.mod" from.
std::uintmax_t picture_file_size();
std::uintmax_t module_header_size();

// ---- The sound card -----------------------------------------------------------------
// Whether the show can drive a card at `port`, and with interrupt line `line`.
bool card_can_sit_at(std::uint32_t port);
bool card_can_raise(unsigned line);

// ---- What a host draws with ---------------------------------------------------------
inline constexpr int glyph_width = 7, glyph_height = 8;
// The show's font: the glyph of a character (lower case, digits and some signs), and a
// row's ink mask (bit 6 is column 1, bit 0 column 7).
std::optional<int> glyph_index(std::uint8_t character);
std::uint8_t glyph_ink(int glyph, int row);

// The program's icon: index 0 transparent.
struct Picture {
    int width;
    int height;
    Palette palette;
    const std::uint8_t* pixels;  // width * height bytes
};
Picture program_icon();

}  // namespace show_view
