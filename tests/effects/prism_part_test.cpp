// The prism part's elapsed-frame step and its whole run on the emulated PC.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/prism.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/effects/effects_support.h"
#include "tests/support/machine_fixture.h"

namespace {

struct AdvanceCase {
    std::uint32_t ticks;
    std::uint32_t count;  // frame_count during the step
    std::uint16_t angle_before;
    std::uint8_t scroll_before;
    std::uint32_t end_before;
    std::uint16_t angle_after;
    std::int16_t offset_after;
    std::uint8_t scroll_after;
    std::uint32_t end_after;
    bool done_after;
};

TEST(AdvancePrismPart, StepsOncePerElapsedFrame)
{
    boot_test_machine();
    const AdvanceCase cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, false},  // no frame elapsed: nothing moves
        {3, 10, 0, 0, 0, 12, -20, 15, 0, false},
        {1, 749, 100, 0, 0, 104, -20, 5, 0, false},  // the end count starts at frame 750
        {2, 750, 0, 250, 0, 8, -20, 4, 4, false},    // the scroll wraps
        {1, 900, 65534, 0, 252, 2, -20, 5, 254, false},
        {2, 900, 0, 0, 252, 8, -20, 10, 256, true},
    };
    for (const AdvanceCase& c : cases) {
        prism::prism_state = {};
        prism::prism_state.prism_angle = c.angle_before;
        prism::prism_state.floor_scroll = c.scroll_before;
        prism::prism_state.end_counter = c.end_before;
        frame_timer.frame_ticks.store(c.ticks);
        frame_timer.frame_count.store(c.count);
        prism::advance_prism_part();
        EXPECT_EQ(frame_timer.frame_ticks.raw(), 0u);
        EXPECT_EQ(prism::prism_state.prism_angle, c.angle_after) << c.ticks << " ticks at " << c.count;
        EXPECT_EQ(prism::prism_state.prism_depth_offset, c.offset_after) << c.ticks << " ticks at " << c.count;
        EXPECT_EQ(prism::prism_state.floor_scroll, c.scroll_after) << c.ticks << " ticks at " << c.count;
        EXPECT_EQ(prism::prism_state.end_counter, c.end_after) << c.ticks << " ticks at " << c.count;
        EXPECT_EQ(prism::prism_state.part_done, c.done_after) << c.ticks << " ticks at " << c.count;
    }
}

TEST(PrismFrame, WithoutElapsedFramesThePictureRepeats)
{
    boot_test_machine();
    std::vector<std::uint8_t> texture = make_texture([](int v, int u) { return static_cast<std::uint8_t>(v * 7 + u); });
    use_tables(texture, make_palette());
    prism::prism_state = {};
    frame_timer.frame_ticks.store(5);
    prism::advance_prism_part();
    std::vector<std::uint8_t> first(prism::frame_buffer_size), second(prism::frame_buffer_size);
    prism::draw_floor(first.data());
    prism::draw_prism(first.data());
    prism::advance_prism_part();
    prism::draw_floor(second.data());
    prism::draw_prism(second.data());
    EXPECT_EQ(first, second);
    // The prism covers part of the black upper half.
    EXPECT_TRUE(std::any_of(first.begin(), first.begin() + 100 * 320, [](std::uint8_t p) { return p != 0; }));
}

class PrismPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        use_tables(texture, palette);
        install_keyboard_handler();
        install_frame_timer();
    }
    bool screen_is_black() const
    {
        return std::all_of(video_memory, video_memory + 64000, [](std::uint8_t p) { return p == 0; });
    }
    std::vector<std::uint8_t> texture =
        make_texture([](int v, int u) { return static_cast<std::uint8_t>(1 + (v ^ u) % 255); });
    std::vector<std::uint8_t> palette = make_palette();
};

TEST_F(PrismPart, RunsUntil128FramesAfterFrame750ThenBlanksTheScreen)
{
    BusRecorder bus;
    const std::int64_t retraces_before = pc::machine().retraces_seen;
    run_prism_part();
    // end_counter climbs by 2 in each of the frames 750 .. 877; one more frame passes in
    // the set-up, before the counters are reset.
    EXPECT_EQ(frame_timer.frame_count.raw(), 877u);
    EXPECT_EQ(pc::machine().retraces_seen - retraces_before, 878);
    EXPECT_EQ(prism::prism_state.end_counter, 256u);
    EXPECT_TRUE(prism::prism_state.part_done);
    EXPECT_EQ(keyboard.escape_pressed.raw(), 0);
    EXPECT_TRUE(screen_is_black());
    EXPECT_EQ(pc::machine().vga.mode, 0x13);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), pc::machine().vga.dac.begin()));

    // On the DAC: 768 zeros without an index, then palette_a from index 0, nothing else.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> expected(768, {0x3C9, 0});
    expected.emplace_back(0x3C8, 0);
    for (std::uint8_t c : palette) expected.emplace_back(0x3C9, c);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> dac_writes;
    for (const auto& w : bus.writes())
        if (w.first == 0x3C8 || w.first == 0x3C9) dac_writes.push_back(w);
    EXPECT_EQ(dac_writes, expected);
}

TEST_F(PrismPart, EscEndsItAfterTheFrameAndBlanksTheScreen)
{
    const pc::Time key_time = pc::machine().now + 300 * pc::ticks_per_frame;
    pc::queue_key(key_time, 0x01);
    run_prism_part();
    EXPECT_EQ(keyboard.escape_pressed.raw(), 1);
    // About 300 frames in, well before the end count started.
    EXPECT_GE(frame_timer.frame_count.raw(), 298u);
    EXPECT_LE(frame_timer.frame_count.raw(), 301u);
    EXPECT_EQ(prism::prism_state.end_counter, 0u);
    EXPECT_TRUE(screen_is_black());
}

}  // namespace
