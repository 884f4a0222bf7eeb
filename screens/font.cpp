// The built-in 8 x 8 font of 53 glyphs, drawn doubled in the pen colour.
#include "data/assets.h"
#include "screens/screens.h"

const std::array<std::uint8_t, glyph_count> font_charset = {
    'a',
    'b',
    'c',
    'd',
    'e',
    'f',
    'g',
    'h',
    'i',
    'j',
    'k',
    'l',
    'm',
    'n',
    'o',
    'p',
    'q',
    'r',
    's',
    't',
    'u',
    'v',
    'w',
    'x',
    'y',
    'z',
    0x86,
    0x84,
    0x94,  // a ring, a diaeresis, o diaeresis (code
           // page 437)
    '0',
    '1',
    '2',
    '3',
    '4',
    '5',
    '6',
    '7',
    '8',
    '9',
    '!',
    '"',
    '\'',
    ';',
    ':',
    '.',
    ',',
    ')',
    '(',
    '?',
    '-',
    '/',
    '#',
    ' ',
};

const std::uint8_t* const font_glyphs = asset_font.data();

std::optional<int> glyph_index(std::uint8_t character)
{
    for (int g = 0; g < glyph_count; ++g)
        if (font_charset[g] == character) return g;
    return std::nullopt;
}

std::uint8_t glyph_ink(int glyph, int row)
{
    const std::uint8_t stored = font_glyphs[glyph + font_row_pitch * row];
    return static_cast<std::uint8_t>(~stored & 0x7F);
}

void draw_glyph(std::uint8_t character, std::uint8_t* position)
{
    const std::optional<int> g = glyph_index(character);
    if (!g) return;
    for (int r = 0; r < 8; ++r) {
        const std::uint8_t ink = glyph_ink(*g, r);
        std::uint8_t* line = position + 640 * r;
        for (int k = 0; k < 8; ++k) {
            if (!(ink & (0x80 >> k))) continue;
            std::uint8_t* p = line + 2 * k;
            p[0] = p[1] = p[320] = p[321] = pen_colour;
        }
    }
}
