// The two ways back to DOS and what they undo on the way, in order, as the port writes
// show it: text mode first, then the music's stop, the frame timer's removal and the
// interrupt masks DOS had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/exits.h"
#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/video_mode.h"
#include "music/music.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "show/show_main.h"
#include "show/show_state.h"
#include "tests/support/machine_fixture.h"

namespace {

enum class Step { text_mode, stop_music, remove_frame_timer, exit_to_dos };

const char* step_name(Step s)
{
    switch (s) {
    case Step::text_mode: return "text mode";
    case Step::stop_music: return "stop_music";
    case Step::remove_frame_timer: return "remove_frame_timer";
    case Step::exit_to_dos: return "exit_to_dos";
    }
    return "?";
}

std::string names(const std::vector<Step>& steps)
{
    std::string s;
    for (const Step step : steps) s += std::string(s.empty() ? "" : ", ") + step_name(step);
    return s;
}

constexpr std::uint16_t card_base = 0x240;

// The writes by which each step shows itself: the card's mixer control set to 03h (only
// stop_music writes it), the timer's channel 0 back to mode 3 (only remove_frame_timer),
// the slave controller's mask restored (only the exit). Where in the writes each came
// first, if at all.
std::optional<std::size_t> first_write(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& writes,
                                       std::uint16_t port, std::optional<std::uint16_t> value)
{
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (writes[i].first == port && (!value || writes[i].second == *value)) return i;
    return std::nullopt;
}

const std::string out_of_memory_message = "Couldn't allocate memory for the program!";

// Text mode writes no port: a handler registered before everything else notes where in
// the writes it ran, whether the screen was in text mode then and whether the console
// already held the message.
std::vector<pc::BusAccess>* recording = nullptr;
std::optional<std::size_t> text_mode_seen_at;
bool message_before_handlers = false;
void note_text_mode()
{
    if (pc::machine().vga.mode == text_mode) text_mode_seen_at = recording->size();
    message_before_handlers = console_text().find(out_of_memory_message) != std::string::npos;
}

struct ExitCase {
    const char* name;
    bool music;
    bool timer;
    bool out_of_memory;
    std::vector<Step> expected;
    std::uint8_t status;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitOrder : public testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override
    {
        reset_show_state();
        setenv("ULTRASND", "240,1,1,5", 1);
        boot_test_machine();
        text_mode_seen_at.reset();
        message_before_handlers = false;
    }
    void TearDown() override
    {
        unsetenv("ULTRASND");
        reset_show_state();
    }
};

TEST_P(ExitOrder, TextModeThenTheRegisteredUndoingInStartUpOrderThenDos)
{
    const ExitCase& c = GetParam();
    ASSERT_TRUE(detect_sound_card());
    ASSERT_EQ(card_settings.card_base_port, card_base);
    at_shut_down(note_text_mode);
    if (c.music) start_music();
    set_video_mode(graphics_mode);
    if (c.timer) install_frame_timer();

    BusRecorder bus;
    recording = &bus.accesses;
    std::optional<std::uint8_t> status;
    try {
        if (c.out_of_memory) high_alloc_or_exit(16 * 1024 * 1024);
        else shut_down();
    } catch (const pc::DosExit& e) {
        status = e.status;
    }
    recording = nullptr;
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, c.status);

    const auto writes = bus.writes();
    struct Seen {
        Step step;
        std::optional<std::size_t> at;
    };
    const Seen seen[] = {
        {Step::text_mode, text_mode_seen_at},
        {Step::stop_music, first_write(writes, card_base, 0x03)},
        {Step::remove_frame_timer, first_write(writes, 0x43, 0x36)},
        {Step::exit_to_dos, first_write(writes, 0xA1, std::nullopt)},
    };
    std::vector<Seen> happened;
    for (const Seen& s : seen)
        if (s.at) happened.push_back(s);
    std::stable_sort(happened.begin(), happened.end(), [](const Seen& a, const Seen& b) { return *a.at < *b.at; });
    std::vector<Step> order;
    for (const Seen& s : happened) order.push_back(s.step);
    EXPECT_EQ(order, c.expected) << "ran: " << names(order) << "\nexpected: " << names(c.expected);

    EXPECT_EQ(message_before_handlers, c.out_of_memory);
    EXPECT_EQ(console_text().find(out_of_memory_message) != std::string::npos, c.out_of_memory);
    EXPECT_EQ(pc::machine().vga.mode, text_mode);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Exits, ExitOrder,
    testing::Values(
        ExitCase{"ShutDownWithMusicAndTimer",
                 true,
                 true,
                 false,
                 {S::text_mode, S::stop_music, S::remove_frame_timer, S::exit_to_dos},
                 0},
        ExitCase{"ShutDownWithMusicOnly", true, false, false, {S::text_mode, S::stop_music, S::exit_to_dos}, 0},
        ExitCase{"ShutDownWithTimerOnly", false, true, false, {S::text_mode, S::remove_frame_timer, S::exit_to_dos}, 0},
        ExitCase{"ShutDownWithNeither", false, false, false, {S::text_mode, S::exit_to_dos}, 0},
        ExitCase{"OutOfMemoryWithMusicAndTimer",
                 true,
                 true,
                 true,
                 {S::text_mode, S::stop_music, S::remove_frame_timer, S::exit_to_dos},
                 1},
        ExitCase{"OutOfMemoryWithMusicOnly", true, false, true, {S::text_mode, S::stop_music, S::exit_to_dos}, 1},
        ExitCase{
            "OutOfMemoryWithTimerOnly", false, true, true, {S::text_mode, S::remove_frame_timer, S::exit_to_dos}, 1},
        ExitCase{"OutOfMemoryWithNeither", false, false, true, {S::text_mode, S::exit_to_dos}, 1}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// Handlers that only note that they ran, to look at the registry itself.
std::vector<int> ran;
void first_handler() { ran.push_back(1); }
void second_handler() { ran.push_back(2); }

class ExitRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        reset_show_state();
        boot_test_machine();
        ran.clear();
    }
    void TearDown() override { reset_show_state(); }
    static void leave()
    {
        try {
            leave_to_dos(0);
        } catch (const pc::DosExit&) {
        }
    }
};

TEST_F(ExitRegistryTest, AHandlerRegisteredTwiceRunsOnceInItsFirstPlace)
{
    at_shut_down(second_handler);
    at_shut_down(first_handler);
    at_shut_down(second_handler);
    leave();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

TEST_F(ExitRegistryTest, ThePartsRegisterOnceHoweverOftenTheyStart)
{
    start_music();
    start_music();
    set_video_mode(graphics_mode);
    install_frame_timer();
    install_frame_timer();
    EXPECT_EQ(exit_registry.count, 2u);
}

TEST_F(ExitRegistryTest, TheShowsResetForgetsEveryHandler)
{
    at_shut_down(first_handler);
    reset_show_state();
    leave();
    EXPECT_TRUE(ran.empty());
}

TEST_F(ExitRegistryTest, AFifthHandlerFindsNoRoomAndTheFourRunInOrder)
{
    const ShutDownHandler handlers[] = {
        [] { ran.push_back(1); }, [] { ran.push_back(2); }, [] { ran.push_back(3); },
        [] { ran.push_back(4); }, [] { ran.push_back(5); },
    };
    for (const ShutDownHandler h : handlers) at_shut_down(h);
    leave();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
