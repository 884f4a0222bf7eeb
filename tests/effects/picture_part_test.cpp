// The picture part: the file check, the palette's low bits, the recolouring table, the
// black top row, the end of the script and Esc.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "effects/effects.h"
#include "effects/picture.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "render3d/renderer.h"
#include "tests/effects/part_machine.h"
#include "tests/support/machine_fixture.h"

namespace {

using picture::picture_file_size;

TEST(PictureFile, IsReadyOnlyWhenTheWholePictureCanBeRead)
{
    struct Case {
        const char* what;
        int size;  // -1: no file
        bool ready;
    };
    const Case cases[] = {
        {"missing", -1, false}, {"empty", 0, false},     {"one byte short", 64777, false},
        {"exact", 64778, true}, {"longer", 70000, true},
    };
    for (const Case& c : cases) {
        boot_test_machine();
        TemporaryFolder folder;
        transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
        if (c.size >= 0) folder.write("CHIN", std::string(static_cast<std::size_t>(c.size), '\x07'));
        EXPECT_EQ(picture::picture_file_ready(), c.ready) << c.what;
    }
}

TEST(PictureFile, PaletteKeepsTheLowSixBitsAndAShortFileReadsAsZeros)
{
    boot_test_machine();
    TemporaryFolder folder;
    transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> pixels(1000);
    for (int i = 0; i < 1000; ++i) pixels[i] = static_cast<std::uint8_t>(i * 3 + 1);
    folder.write("chin", picture_file_bytes(palette, pixels));

    std::vector<std::uint8_t> read(picture_file_size, 0xEE);
    picture::read_picture_file(read.data());
    for (int i = 0; i < 768; ++i) ASSERT_EQ(read[10 + i], (i * 7) % 256 % 64) << "component " << i;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(read[778 + i], pixels[i]);
    EXPECT_TRUE(std::all_of(read.begin() + 1778, read.end(), [](std::uint8_t b) { return b == 0; }));
}

class SpanTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        init_colour_cache();
    }
    // A grid of colours with components 0, 21, 42, 63, with `exact` colours (off the grid)
    // placed at their indices: a wanted colour that is in the palette must be found there.
    static std::vector<std::uint8_t> palette_with(const std::vector<std::pair<int, std::array<std::uint8_t, 3>>>& exact)
    {
        std::vector<std::uint8_t> p(768);
        for (int i = 0; i < 256; ++i) {
            p[3 * i] = static_cast<std::uint8_t>(i % 4 * 21);
            p[3 * i + 1] = static_cast<std::uint8_t>(i / 4 % 4 * 21);
            p[3 * i + 2] = static_cast<std::uint8_t>(i / 16 % 4 * 21);
        }
        for (const auto& [index, rgb] : exact) std::copy(rgb.begin(), rgb.end(), p.begin() + 3 * index);
        return p;
    }
};

TEST_F(SpanTable, RedComesFromBlueGreenFallsAndBlueRisesWithTheLevel)
{
    struct Case {
        std::array<std::uint8_t, 3> source;  // entry 200
        int level;
        std::array<std::uint8_t, 3> wanted;  // placed at entry 201
    };
    const Case cases[] = {
        {{10, 50, 40}, 0, {23, 13, 40}},                                   // colour 0: (63 - B, 63 - G, B)
        {{63, 50, 40}, 0, {23, 13, 40}},                                   // the source red plays no part
        {{10, 50, 40}, 5, {23, 8, 45}},  {{10, 50, 40}, 20, {23, 0, 60}},  // green stops at 0
        {{0, 0, 50}, 31, {13, 32, 63}},                                    // blue stops at 63
        {{0, 63, 60}, 31, {3, 0, 63}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> palette = palette_with({{200, c.source}, {201, c.wanted}});
        picture::build_span_blend_table(palette.data());
        EXPECT_EQ(fill_target.span_blend_table[c.level * 256 + 200], 201) << "level " << c.level;
    }
}

TEST_F(SpanTable, AllBlackPaletteGives255EverywhereAndTheCacheIsGivenBack)
{
    const std::vector<std::uint8_t> black(768, 0);
    std::uint8_t* const top_before = get_high_pool_top();
    picture::build_span_blend_table(black.data());
    for (int i = 0; i < 32 * 256; ++i) ASSERT_EQ(fill_target.span_blend_table[i], 255) << "entry " << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fill_target.span_blend_table) % 65536, 0u);
    // Only the table's own block stays taken.
    EXPECT_EQ(get_high_pool_top(), top_before + 131072);
}

class PicturePart : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_part_machine();
        transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
        // A bright picture, its top row included; palette bytes above 63 in places.
        for (int i = 0; i < 768; ++i)
            palette[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xC0 | (i % 64) : 20 + i % 40);
        palette[0] = palette[1] = palette[2] = 0;
        for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>(100 + i % 7);
        folder.write("chin", picture_file_bytes(palette, pixels));
        pc::machine().on_retrace = [this](std::int64_t) {
            row0_black &= std::all_of(video_memory, video_memory + 320, [](std::uint8_t p) { return p == 0; });
            for (int i = 320; i < 64000 && !logo_seen; ++i)
                logo_seen = video_memory[i] != pixels[i] && video_memory[i] != 0;
        };
    }
    void TearDown() override { pc::machine().on_retrace = nullptr; }
    bool screen_is_black() const
    {
        return std::all_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p == 0; });
    }
    TemporaryFolder folder;
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(768);
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64000);
    bool row0_black = true;
    bool logo_seen = false;
};

TEST_F(PicturePart, RunsUntilTheScriptEndsWithTheTopRowBlack)
{
    run_picture_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 0);
    EXPECT_EQ(flat_variant.motion.state, motion_ended);
    EXPECT_EQ(frame_timer.frame_count.raw(), 1682u);
    EXPECT_TRUE(row0_black);
    EXPECT_TRUE(logo_seen) << "the glass recoloured part of the picture";
    EXPECT_EQ(fill_target.span_mode, SpanMode::solid);
    EXPECT_TRUE(screen_is_black());
    // The file's palette stays, as the DAC takes it: the low 6 bits.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pc::machine().vga.dac[i], palette[i] & 63) << "component " << i;
}

TEST_F(PicturePart, EscEndsItWithTheScreenClearedAndSolidSpansBack)
{
    press_escape_in(200);
    run_picture_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 1);
    EXPECT_NE(flat_variant.motion.state, motion_ended);
    EXPECT_GE(frame_timer.frame_count.raw(), 199u);
    EXPECT_LE(frame_timer.frame_count.raw(), 202u);
    EXPECT_TRUE(row0_black);
    EXPECT_EQ(fill_target.span_mode, SpanMode::solid);
    EXPECT_TRUE(screen_is_black());
}

}  // namespace
