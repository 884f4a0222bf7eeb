#include "host/window/machine_side.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/session/machine_view.h"
#include "host/session/session.h"
#include "host/session/start_at.h"
#include "pc/clock.h"
#include "pc/firmware/firmware.h"
#include "show/show_view.h"

namespace {

// A run ended to run the show again to another retrace (never a process's status).
constexpr int restart_status = -1;

}  // namespace

void MachineSide::run()
{
    std::optional<PartMap> map;
    if (!options_.start_at.empty()) {
        map = map_show_parts(options_);
        box_.set_map(*map);
    }
    std::int64_t start = 0;
    if (!start_frame_for(options_, start, map ? &*map : nullptr)) {
        box_.status = 1;
        return;
    }
    std::function<void(std::string_view)> console;
    for (bool first = true;; first = false) {
        // The show's console text belongs to its first run only.
        if (!first && !console) console = pc::set_console_output([](std::string_view) {});
        if (!first || start > 0) begin_seek(start);
        follower_ = PartFollower{};
        parts_changed_ = true;
        HostHooks hooks;
        hooks.on_every_retrace = [this](std::int64_t frame) { follow_parts(frame); };
        hooks.quiet = !first;
        hooks.start_frame = start;
        hooks.on_start = [this](std::int64_t frame) { seek_reached(frame); };
        hooks.on_audio = [this](std::span<const std::int16_t> samples) { audio_.play(samples); };
        hooks.on_retrace = [this](std::int64_t frame) { retrace(frame); };
        hooks.on_exit = [this] { box_.shut_down = true; };
        // The wall clock never carries the machine along: the sound is the headless run's.
        const int status = run_session(options_, pc::TimeMode::real_time, hooks, pc::WallClock{.drags = false});
        if (status != restart_status) {
            box_.status = status;
            break;
        }
        start = restart_at_;
    }
    if (console) pc::set_console_output(std::move(console));
}

void MachineSide::begin_seek(std::int64_t frame)
{
    control_.seek_started(frame);
    box_.forget_calm();
    seek_begun_ = Clock::now();
    audio_.clear();
}

void MachineSide::seek_reached(std::int64_t frame)
{
    arrived_in_virtual_time_ = true;
    landed_ = LandedSeek{frame, std::chrono::duration<double>(Clock::now() - seek_begun_).count()};
}

// The parts this run has reached (in virtual time up to a seek's retrace, then as shown),
// handed over with the frames.
void MachineSide::follow_parts(std::int64_t frame)
{
    if (follower_.see(frame)) parts_changed_ = true;
}

void MachineSide::hand_over(std::int64_t frame)
{
    const ScreenView screen = current_screen();
    Mailbox::Frame f;
    f.frame = frame;
    const show_view::SongPosition song = show_view::song_position();
    f.song_position = song.position;
    f.song_row = song.row;
    f.sound_lag = audio_.lag_seconds();
    f.seek = std::exchange(landed_, std::nullopt);
    f.under_way = show_under_way();
    if (std::exchange(parts_changed_, false)) f.parts = &follower_.starts();
    for (const std::uint8_t code : box_.post(f, screen.pixels, screen.dac)) press_key(code);
    wake_();
}

void MachineSide::retrace(std::int64_t frame)
{
    hand_over(frame);
    if (box_.stop_status >= 0) throw HostStop{box_.stop_status};
    const bool exact = arrived_in_virtual_time_ || in_virtual_time();
    arrived_in_virtual_time_ = false;
    if (control_.paused()) audio_.pause(true);
    const ShowControl::Answer answer = control_.at_retrace(frame, exact);
    if (box_.stop_status >= 0) throw HostStop{box_.stop_status};
    if (answer.restart_at) {
        restart_at_ = *answer.restart_at;
        stepped_ = false;
        throw HostStop{restart_status};
    }
    if (answer.virtual_step) {
        // One retrace more exactly as a run in virtual time makes it, paused again there.
        run_to_next_retrace_in_virtual_time();
        stepped_ = true;
        return;
    }
    audio_.pause(false, std::exchange(stepped_, false));
    // Fast: the wall clock jumps three quarters of a frame at every retrace, so a frame takes
    // a quarter of its time; what the machine lagged it by stays. Only then may the wall
    // clock carry the machine along (a host too slow for four times the show's pace skips
    // as a slow PC would); otherwise the run is the virtual one exactly.
    wall_clock_carries_machine(answer.fast);
    if (answer.fast) wall_clock_ahead(pc::ticks_per_frame * 3 / 4);
    else if (answer.resumed || in_virtual_time()) wall_clock_from_now();
}
