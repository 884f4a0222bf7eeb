// The end part: its palette, the hidden bands, the one-pass composite and the run to the
// script's end.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "data/assets.h"
#include "effects/effects.h"
#include "effects/end.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render3d/renderer.h"
#include "screens/screens.h"
#include "tests/effects/part_machine.h"

namespace {

TEST(EndPalette, FourRampsFromBlackToWhiteThroughTheirKeyColours)
{
    ASSERT_EQ(asset_end_palette.size(), 768u);
    const std::uint8_t* p = asset_end_palette.data();
    for (int band = 0; band < 4; ++band) {
        const int first = 32 * band, last = first + 31;
        EXPECT_EQ(p[3 * first] + p[3 * first + 1] + p[3 * first + 2], 0) << "band " << band;
        EXPECT_EQ(p[3 * last] + p[3 * last + 1] + p[3 * last + 2], 3 * 63) << "band " << band;
        // A ramp: no entry is darker than the one before it.
        for (int i = first + 1; i <= last; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_GE(p[3 * i + c], p[3 * (i - 1) + c]) << "entry " << i;
    }
    struct Key {
        int index;
        std::uint8_t r, g, b;
    };
    for (const Key& k :
         {Key{16, 26, 34, 25}, Key{42, 31, 0, 0}, Key{53, 63, 47, 45}, Key{72, 0, 9, 33}, Key{116, 50, 58, 0}}) {
        EXPECT_EQ(p[3 * k.index], k.r) << "entry " << k.index;
        EXPECT_EQ(p[3 * k.index + 1], k.g) << "entry " << k.index;
        EXPECT_EQ(p[3 * k.index + 2], k.b) << "entry " << k.index;
    }
    // The reds up to 42 are pure.
    for (int i = 32; i <= 42; ++i) EXPECT_EQ(p[3 * i + 1] + p[3 * i + 2], 0) << "entry " << i;
}

TEST(EndScene, BandsAreTheFirstEntryOfTheRampForEachBackgroundColour)
{
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{1, 0},  {2, 32}, {3, 64},  {4, 96},
                                                           {0, 96}, {5, 0},  {255, 64}};
    std::vector<std::uint8_t> picture(64000), bands(64000, 0xEE);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = cases[i % std::size(cases)].first;
    end_part::build_band_background(picture.data(), bands.data());
    for (std::size_t i = 0; i < picture.size(); ++i)
        ASSERT_EQ(bands[i], cases[i % std::size(cases)].second) << "pixel " << i << " of colour " << int(picture[i]);
}

// Over the rows asked for (all of them, a band of them, none), and nowhere else.
TEST(EndScene, OnePassShowsLogoColoursInTheirBandAndClearsTheFrame)
{
    for (const RowSpan rows : {RowSpan{0, 200}, RowSpan{37, 121}, RowSpan{0, 1}, RowSpan{199, 200}, RowSpan{}}) {
        SCOPED_TRACE(rows.first);
        std::vector<std::uint8_t> frame(64000), bands(64000), screen(64000, 0xEE);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<std::uint8_t>(i * 7 % 32);
            bands[i] = static_cast<std::uint8_t>(i / 3 % 4 * 32);
        }
        std::uint8_t* const saved = video_memory;
        video_memory = screen.data();
        end_part::show_and_clear(frame.data(), bands.data(), rows);
        video_memory = saved;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const auto row = static_cast<std::int32_t>(i / 320);
            if (row >= rows.first && row < rows.end) {
                ASSERT_EQ(screen[i], i / 3 % 4 * 32 + i * 7 % 32) << "pixel " << i;
                ASSERT_EQ(frame[i], 0) << "pixel " << i;
            } else {
                ASSERT_EQ(screen[i], 0xEE) << "pixel " << i;
                ASSERT_EQ(frame[i], i * 7 % 32) << "pixel " << i;
            }
        }
    }
}

class EndPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_part_machine();
        // The picture part decodes the word's faces; the end part takes them as left.
        // (Every test starts with the meshes fresh from their files.)
        decode_face_indices(builtin_meshes.mesh_ef);
        // At every retrace: each pixel is a logo colour (0..31) in the band of the hidden
        // picture under it, so the screen is black wherever no logo is drawn.
        pc::machine().on_retrace = [this](std::int64_t) {
            // From the second frame of the loop on, the screen has been composed.
            if (end_part::end_part_state.band_background == nullptr || frame_timer.frame_count.raw() < 2) return;
            for (int i = 0; i < 64000; ++i) {
                const std::uint8_t shown = video_memory[i];
                bands_kept &= (shown & 0xE0) == end_part::end_part_state.band_background[i];
                logo_seen |= (shown & 31) != 0;
            }
        };
    }
    void TearDown() override { pc::machine().on_retrace = nullptr; }
    bool bands_kept = true;
    bool logo_seen = false;
};

TEST_F(EndPart, RunsToTheScriptsEndAndLeavesTheLastPicture)
{
    run_end_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 0);
    EXPECT_EQ(flat_variant.motion.state, motion_ended);
    EXPECT_EQ(frame_timer.frame_count.raw(), 3493u);
    EXPECT_TRUE(bands_kept);
    EXPECT_TRUE(logo_seen);
    EXPECT_TRUE(std::equal(asset_end_palette.begin(), asset_end_palette.end(), pc::machine().vga.dac.begin()));
    EXPECT_TRUE(std::any_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p % 32 != 0; }))
        << "the last picture stays on the screen";
    // The hidden picture is the background of the text pages.
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(end_part::end_part_state.band_background[i], ((background_picture[i] - 1) & 3) * 32);
}

TEST_F(EndPart, EscEndsItAfterThePassLeavingThePicture)
{
    press_escape_in(400);
    run_end_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 1);
    EXPECT_NE(flat_variant.motion.state, motion_ended);
    EXPECT_GE(frame_timer.frame_count.raw(), 399u);
    EXPECT_LE(frame_timer.frame_count.raw(), 402u);
    EXPECT_TRUE(bands_kept);
    EXPECT_TRUE(std::any_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p % 32 != 0; }));
}

}  // namespace
