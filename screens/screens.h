// The intro, the title card and the typed text pages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// ---- Pictures ----------------------------------------------------------------------------
// The picture behind the text pages: 64000 indices in the colours 1 to 4, and its palette
// (768 bytes) whose colour 16 is the pen. The intro's logo overlay uses the same palette;
// its index 0 is transparent.
extern const std::uint8_t* const background_picture;
extern const std::uint8_t* const background_palette;
extern const std::uint8_t* const overlay_picture;

// ---- IntroState -------------------------------------------------------------------------------
// The dissolve's state; at the program's start, not begun.
struct IntroState {
    std::uint16_t dissolve_accumulator = 0;  // first-order error accumulator of the flicker
    std::int32_t dissolve_ratio = 65535;     // low 16 bits: share of frames (of 65536) showing B
};
extern IntroState intro;

// Flicker dissolve of the logo over the background, then the title card.
void run_intro();
// The dissolve alone: the two pictures composed, then one frame each until the ratio
// runs out or Esc is seen.
void run_dissolve();

// ---- Font --------------------------------------------------------------------------------
constexpr int glyph_count = 53;
constexpr std::uint8_t pen_colour = 16;
// The font's characters in glyph order (code page 437 for the three accented letters).
extern const std::array<std::uint8_t, glyph_count> font_charset;
// Row r of glyph g is the byte at g + 320 * r: inverted (0 bits are ink), bit 7 unused.
extern const std::uint8_t* const font_glyphs;
constexpr int font_row_pitch = 320;

std::optional<int> glyph_index(std::uint8_t character);
// The glyph's ink mask for one row: bit 6 is column 1, bit 0 column 7.
std::uint8_t glyph_ink(int glyph, int row);
// Draws the character doubled to 16 x 16 at `position`; only ink pixels are written.
void draw_glyph(std::uint8_t character, std::uint8_t* position);

// ---- Text writer -------------------------------------------------------------------------
// Character cells: column n at x = 15 n (the overlap is the glyphs' empty left column),
// row m at y = 16 m.
constexpr int cell_pitch_x = 15;
constexpr int cell_pitch_offset_y = 16 * 320;

struct TextCursor {
    std::uint16_t column = 0;
    std::uint16_t row = 0;
};
// The typewriter's state; at the program's start, the cursor home and one frame per character.
struct TextWriterState {
    TextCursor text_cursor;
    std::uint32_t type_delay = 1;  // frames per typed character
};
extern TextWriterState text_writer;

// Texts end with a zero byte; line feeds start the next row.
extern const std::uint8_t title_card_text[];
extern const std::uint8_t text_page_1[];
extern const std::uint8_t text_page_2[];
extern const std::uint8_t text_page_3[];
extern const std::uint8_t credits_page[];

// Types the text over the screen, one byte every `type_delay` frames; returns at the zero
// byte or when Esc was seen.
void type_text(const std::uint8_t* text);
// Puts the background and its palette on the screen, then types the text.
void show_text_page(const std::uint8_t* text);
