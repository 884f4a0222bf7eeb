// A booted test machine in mode 13h with the frame timer and the keyboard handler, and
// an independent rendering of the font's ink masks to compare the screen against.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

using Screen = std::vector<std::uint8_t>;  // 64000 indices

// The font's ink masks, rows 0 to 7, bit 6 the first drawn column.
extern const std::array<std::array<std::uint8_t, 8>, 53> expected_ink;
// The characters of the glyphs above, in order.
extern const std::array<std::uint8_t, 53> expected_charset;
int expected_glyph(std::uint8_t character);  // -1 when the font lacks it

// Draws a glyph as the writer should: 2 x 2 pen blocks for every ink bit, at the cell of
// column `column` and row `row`.
void render_expected_glyph(Screen& screen, int glyph, int column, int row);
// The screen after the first `bytes` bytes of `text` were typed over `screen`.
Screen render_expected_text(Screen screen, const std::uint8_t* text, std::size_t bytes);
// Ink pixels a glyph puts on the screen.
int ink_pixels(int glyph);

class ScreenMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Calls `observer` at the start of every retrace with the number of frames the show
    // has waited for since `start_observing`.
    void start_observing(std::function<void(std::uint32_t frames_done)> observer);
    std::uint32_t frames_since_start() const;
    // Esc goes down at the retrace where `frames` frames have passed.
    void press_escape_after(std::uint32_t frames);

    Screen screen() const;
    void set_screen(const Screen& s);

private:
    std::uint32_t start_frames_ = 0;
    std::function<void(std::uint32_t)> observer_;
    std::int64_t escape_at_ = -1;
};
