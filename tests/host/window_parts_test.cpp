// The window host's parts that need no display: time control between its two threads,
// counting closes, the timeline's layout and clicks, the window's size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "host/session/show_control.h"
#include "host/window/timeline_overlay.h"
#include "host/window/window_close.h"
#include "host/window/window_size.h"

namespace {

TEST(ShowControl, SeeksInARowAddUpAndEndTheRunAtTheNextRetrace)
{
    ShowControl control;
    EXPECT_FALSE(control.at_retrace(100, false).restart_at);
    control.seek_by(701);
    control.seek_by(701);
    control.seek_by(-70);
    EXPECT_TRUE(control.seeking());
    EXPECT_EQ(control.at_retrace(101, false).restart_at, 100 + 1402 - 70);
    control.seek_started(100 + 1402 - 70);
    control.seek_by(-5000);  // not before the first retrace
    EXPECT_EQ(control.at_retrace(102, false).restart_at, 1);
    control.seek_to(0);  // Home: the show's start as the program starts it
    EXPECT_EQ(control.at_retrace(103, false).restart_at, 0);
    control.seek_by(9000, 5000);  // nor beyond the last retrace it is given
    EXPECT_EQ(control.at_retrace(104, false).restart_at, 5000);
}

// The run to a seek's retrace serves none before it: a key pressed meanwhile goes on from
// that retrace, not from the one the picture still shows.
TEST(ShowControl, SeeksPressedDuringTheRunToASeekGoOnFromItsTarget)
{
    ShowControl control;
    EXPECT_FALSE(control.at_retrace(100, false).restart_at);
    control.seek_by(701);
    EXPECT_EQ(control.at_retrace(101, false).restart_at, 801);
    control.seek_started(801);
    control.seek_by(701);  // pressed while the show runs to 801
    EXPECT_TRUE(control.seeking());
    EXPECT_EQ(control.at_retrace(801, true).restart_at, 1502);
    control.seek_started(1502);
    EXPECT_FALSE(control.at_retrace(1502, true).restart_at);
    EXPECT_EQ(control.target(), 1502);
    control.seek_by(-70);  // once there, from the retrace served
    EXPECT_EQ(control.target(), 1432);
    EXPECT_EQ(control.at_retrace(1503, false).restart_at, 1432);
}

// The machine's side, paused at `frame`: what it is told once the window's side has acted.
ShowControl::Answer answer_after(ShowControl& control, std::int64_t frame, bool exact, void (*act)(ShowControl&))
{
    ShowControl::Answer answer;
    std::thread machine([&] { answer = control.at_retrace(frame, exact); });
    while (control.waits() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    act(control);
    machine.join();
    return answer;
}

TEST(ShowControl, PausedStepsRunOnExactlyOrRunTheShowAgain)
{
    struct Case {
        const char* what;
        bool exact;
        void (*act)(ShowControl&);
        std::optional<std::int64_t> restart_at;
        bool virtual_step, resumed;
    } const cases[] = {
        {"a step from a moment reached in virtual time runs one retrace on", true, [](ShowControl& c) { c.step(1); },
         std::nullopt, true, false},
        {"a step from a moment reached in real time runs the show again", false, [](ShowControl& c) { c.step(1); }, 501,
         false, false},
        {"a step back runs the show again", true, [](ShowControl& c) { c.step(-1); }, 499, false, false},
        {"going on again", false, [](ShowControl& c) { c.toggle_pause(); }, std::nullopt, false, true},
        {"a seek while paused", false, [](ShowControl& c) { c.seek_by(701); }, 1201, false, false},
        {"the run ending", false, [](ShowControl& c) { c.release(); }, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        ShowControl control;
        control.toggle_pause();
        const ShowControl::Answer a = answer_after(control, 500, c.exact, c.act);
        EXPECT_EQ(a.restart_at, c.restart_at) << c.what;
        EXPECT_EQ(a.virtual_step, c.virtual_step) << c.what;
        EXPECT_EQ(a.resumed, c.resumed) << c.what;
    }
}

TEST(ShowControl, StepsPressedDuringASeekMoveItsTarget)
{
    ShowControl control;
    control.toggle_pause();
    control.seek_to(800);
    control.step(1);
    control.step(1);
    control.step(-1);
    EXPECT_EQ(control.at_retrace(10, false).restart_at, 801);
}

TEST(ShowControl, ATaskRunsOnTheMachineThreadAtItsRetraceEvenWhilePaused)
{
    ShowControl control;
    std::thread::id ran_on;
    control.at_next_retrace([&ran_on] { ran_on = std::this_thread::get_id(); });
    std::thread::id machine_id;
    std::thread playing([&] {
        machine_id = std::this_thread::get_id();
        EXPECT_FALSE(control.at_retrace(10, false).restart_at);
    });
    playing.join();
    EXPECT_EQ(ran_on, machine_id);

    // Paused: the task runs in the wait, which goes on (and counts once) until the pause ends.
    control.toggle_pause();
    std::atomic<bool> ran{false};
    std::thread paused([&] { control.at_retrace(11, false); });
    while (control.waits() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    control.at_next_retrace([&ran] { ran = true; });
    while (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(control.waits(), 1);
    control.toggle_pause();
    paused.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(control.waits(), 1);
}

TEST(CloseRequests, OneWindowManagerCloseCountsOnceASecondQuits)
{
    using A = CloseRequests::Action;
    CloseRequests closes;
    // A window manager's close: the window's close event, then the quit that follows it.
    EXPECT_EQ(closes.window_closed(), A::press_esc);
    EXPECT_EQ(closes.quit_asked(), A::none);
    EXPECT_EQ(closes.window_closed(), A::quit);
    // A quit on its own (a signal, the session ending) counts as a close.
    CloseRequests other;
    EXPECT_EQ(other.quit_asked(), A::press_esc);
    EXPECT_EQ(other.quit_asked(), A::quit);
}

TEST(Timeline, AClickOnTheBarSeeksAlongItAndTheBarScalesWithTheWindow)
{
    const std::int64_t last = 10443;
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{960, 720}, std::pair{2560, 1440}}) {
        const TimelineBar bar = timeline_bar(w, h);
        EXPECT_EQ(timeline_frame_at(bar, bar.track_left, h - 1, last), 1) << w;
        EXPECT_EQ(timeline_frame_at(bar, bar.track_right, h - 1, last), last) << w;
        EXPECT_EQ(timeline_frame_at(bar, -20, h - 1, last), 1) << w;
        const auto middle = timeline_frame_at(bar, (bar.track_left + bar.track_right) / 2, bar.panel_top, last);
        ASSERT_TRUE(middle);
        EXPECT_NEAR(static_cast<double>(*middle), last / 2.0, last / 100.0) << w;
        EXPECT_FALSE(timeline_frame_at(bar, w / 2, bar.panel_top - 1, last)) << "above the bar: not a seek";
        EXPECT_GE(bar.text_scale, std::min(w / 480, h / 360)) << "text grows with the window";
        EXPECT_LT(h - bar.panel_top, h / 6) << "a thin bar";
    }
}

TEST(Timeline, IsDrawnOnlyOverTheBottomOfTheWindowAndFadesOut)
{
    constexpr int w = 640, h = 480, pitch = 700;
    const std::vector<std::int64_t> starts{17, 879, 1756, 2181, 2741, 3076, 4481, 6163, 6512, 6951};
    TimelineView view;
    view.part_starts = starts;
    view.last_frame = 10443;
    view.frame = 2000;
    view.song_position = 7;
    view.song_row = 12;
    view.presented_fps = 70.1;
    const TimelineBar bar = timeline_bar(w, h);
    for (const double opacity : {1.0, 0.4, 0.0}) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * h, 0x808080);
        draw_timeline(pixels, w, h, pitch, view, opacity);
        std::size_t changed_above = 0, changed_on = 0, changed_beyond_width = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < pitch; ++x) {
                if (pixels[static_cast<std::size_t>(y) * pitch + x] == 0x808080) continue;
                if (x >= w) ++changed_beyond_width;
                else if (y < bar.panel_top) ++changed_above;
                else ++changed_on;
            }
        EXPECT_EQ(changed_above, 0u) << opacity;
        EXPECT_EQ(changed_beyond_width, 0u) << opacity;
        if (opacity > 0)
            EXPECT_EQ(changed_on, static_cast<std::size_t>(w) * (h - bar.panel_top)) << "the panel darkens";
        else EXPECT_EQ(changed_on, 0u) << "faded out";
    }
}

TEST(WindowSize, TheLargestWholeMultipleOf320By240ThatFitsWithItsDecorations)
{
    struct Case {
        int usable_w, usable_h, w, h;
    } const cases[] = {
        {1280, 1024, 960, 720},  {800, 600, 640, 480},     {1366, 768, 640, 480}, {1366, 740, 640, 480},
        {1920, 1080, 1280, 960}, {2560, 1440, 1600, 1200}, {640, 400, 320, 240},  {300, 200, 320, 240},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        fitting_window_size(c.usable_w, c.usable_h, w, h);
        EXPECT_EQ(w, c.w) << c.usable_w << "x" << c.usable_h;
        EXPECT_EQ(h, c.h) << c.usable_w << "x" << c.usable_h;
    }
}

}  // namespace
