#include <algorithm>

#include <gtest/gtest.h>

#include "data/assets.h"
#include "screens/screens.h"
#include "tests/screens/screen_machine.h"

// The stored block: inverted bytes, bit 7 ignored, row r of glyph g at g + 320 r.
TEST(Font, StoredBlockGivesBackTheInkMasks)
{
    ASSERT_GE(asset_font.size(), std::size_t{52 + 320 * 7 + 1});
    for (int g = 0; g < 53; ++g)
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t stored = asset_font[static_cast<std::size_t>(g + 320 * r)];
            EXPECT_EQ(~stored & 0x7F, expected_ink[g][r]) << "glyph " << g << " row " << r;
            EXPECT_EQ(glyph_ink(g, r), expected_ink[g][r]) << "glyph " << g << " row " << r;
        }
}

TEST(Font, GlyphIndexFindsEveryCharacterOfTheFont)
{
    for (int g = 0; g < 53; ++g) EXPECT_EQ(glyph_index(expected_charset[g]), g) << "glyph " << g;
    for (const std::uint8_t missing : {std::uint8_t{'A'}, std::uint8_t{'Z'}, std::uint8_t{'\n'}, std::uint8_t{0},
                                       std::uint8_t{'*'}, std::uint8_t{0x80}, std::uint8_t{0xFF}})
        EXPECT_FALSE(glyph_index(missing).has_value()) << int{missing};
}

// Every glyph drawn in the last cell of the page (column 20, row 11) over a patterned
// screen: exactly its ink pixels turn to the pen colour, everything else stays.
TEST_F(ScreenMachine, DrawGlyphWritesOnlyTheInkAsPenBlocks)
{
    Screen pattern(64000);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(1 + (i * 7 + i / 320) % 4);
    int rightmost = 0, lowest = 0;
    for (int g = 0; g < 53; ++g) {
        set_screen(pattern);
        draw_glyph(expected_charset[g], video_memory + 11 * 5120 + 20 * 15);
        Screen expected = pattern;
        render_expected_glyph(expected, g, 20, 11);
        ASSERT_EQ(screen(), expected) << "glyph " << g;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i] == 16) {
                rightmost = std::max(rightmost, static_cast<int>(i % 320));
                lowest = std::max(lowest, static_cast<int>(i / 320));
            }
    }
    // The cell of column 20 starts at x 300 and of row 11 at line 176; the glyphs' ink
    // reaches their last column and last row.
    EXPECT_EQ(rightmost, 315);
    EXPECT_EQ(lowest, 191);
}

TEST_F(ScreenMachine, DrawGlyphOfAByteOutsideTheFontDrawsNothing)
{
    const Screen before = screen();
    for (const std::uint8_t c : {std::uint8_t{'A'}, std::uint8_t{0x80}, std::uint8_t{'\t'}}) {
        draw_glyph(c, video_memory + 5120 + 15);
        EXPECT_EQ(screen(), before) << int{c};
    }
}
