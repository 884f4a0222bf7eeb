// The window host: real time, the screen in a resizable SDL2 window presented at every
// emulated retrace, the card's output through SDL2 audio, keys as set-1 scan codes, and
// time control (seek, pause, step, fast-forward) with a timeline drawn over the picture.
//
// The machine runs on a thread of its own, so that presenting a frame (milliseconds on a
// slow renderer) never eats into the emulated time the show is waiting in; the main
// thread owns the window, takes the frames the machine hands over at each retrace and
// passes keys and time control back. A seek runs the show again from its start in virtual
// time on the machine's thread while the window goes on showing the last picture.
#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/record/screenshot.h"
#include "host/session/console.h"
#include "host/session/part_map.h"
#include "host/session/part_map_child.h"
#include "host/session/session.h"
#include "host/session/show_control.h"
#include "host/session/show_parts.h"
#include "host/session/start_at.h"
#include "host/window/scancodes.h"
#include "host/window/timeline_overlay.h"
#include "host/window/video_window.h"
#include "host/window/window_audio.h"
#include "host/window/window_close.h"
#include "music/music.h"
#include "pc/firmware/firmware.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int esc_make = 0x01;
// A run ended to run the show again to another retrace (never a process's status).
constexpr int restart_status = -1;
constexpr std::int64_t frames_per_second = 70;  // 70.086: a seek of 10 s is 701 retraces
constexpr std::int64_t seek_long = 701, seek_short = frames_per_second;
constexpr auto timeline_shown_for = std::chrono::seconds(3);
constexpr auto timeline_fade = std::chrono::milliseconds(500);
constexpr auto volume_shown_for = std::chrono::seconds(2);
// The frames after a seek or a pause over which the sound's lag is measured (its average:
// the device takes the queue in blocks of a few milliseconds).
constexpr int lag_measured_after = 5, lag_measured_over = 20;
constexpr long long steady_after = 100;

// What the machine's thread and the window's thread hand each other.
struct Mailbox {
    std::mutex lock;
    std::array<std::uint8_t, 64000> pixels{};
    std::array<std::uint8_t, 768> dac{};
    std::uint64_t picture_number = 0;  // counts the pictures that differed from the one before
    std::int64_t frame = 0;
    unsigned song_position = 0, song_row = 0;
    std::optional<double> sound_lag;
    // The first frame of a run to a retrace: how long the run took.
    std::optional<double> seek_seconds;
    // The window thread's own copy, taken under the lock.
    std::array<std::uint8_t, 64000> shown_pixels{};
    std::array<std::uint8_t, 768> shown_dac{};
    std::uint64_t shown_number = 0;
    bool frame_ready = false;
    bool mode_13h_seen = false;
    std::vector<std::uint8_t> keys;    // set-1 codes waiting for the emulated keyboard
    std::atomic<int> stop_status{-1};  // >= 0: end the run at the next retrace
    std::atomic<bool> show_finished{false};
    bool shut_down = false;  // the show returned to DOS (not stopped by the host)
    int status = 0;
    // The part map for --start-at, which the machine's thread makes before the show.
    std::optional<PartMap> map;
    // Where the parts began in the run being shown (the title's, until there is a map).
    std::vector<std::int64_t> parts_seen;
};

Uint32 frame_event = 0;

void wake_window_thread()
{
    SDL_Event e{};
    e.type = frame_event;
    SDL_PushEvent(&e);
}

// F12: the picture last presented, as a 1600 x 1200 PNG in the current folder: the
// emulated screen only, never the timeline. The shown copy belongs to the window thread,
// which is the one handling events.
void save_shown_screen(const Mailbox& box)
{
    ScreenRgb rgb;
    screen_rgb(box.shown_pixels.data(), box.shown_dac.data(), rgb);
    const std::string name = save_screenshot(rgb);
    if (name.empty()) host_line("could not save a screenshot in the current folder");
    else std::printf("vompa: saved the screen as %s\n", name.c_str());
    std::fflush(stdout);
}

// Ends SDL when the window host is done with it, after the window and the sound device.
struct SdlSession {
    SdlSession() = default;
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// The machine's thread: runs the show, again from its start for every seek.
class MachineSide {
public:
    MachineSide(const HostOptions& options, Mailbox& box, ShowControl& control, WindowAudio& audio)
        : options_(options), box_(box), control_(control), audio_(audio)
    {
    }

    void run()
    {
        std::optional<PartMap> map;
        if (!options_.start_at.empty()) {
            map = map_show_parts(options_);
            std::lock_guard guard(box_.lock);
            box_.map = map;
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
            if (!first || start > 0) begin_seek();
            follower_ = PartFollower{};
            parts_changed_ = true;
            HostHooks hooks;
            hooks.on_every_retrace = [this](std::int64_t frame) { follow_parts(frame); };
            hooks.quiet = !first;
            hooks.start_frame = start;
            hooks.on_start = [this](std::int64_t) { seek_reached(); };
            hooks.on_audio = [this](std::span<const std::int16_t> samples) { audio_.play(samples); };
            hooks.on_retrace = [this](std::int64_t frame) { retrace(frame); };
            hooks.on_exit = [this] { box_.shut_down = true; };
            const int status = run_session(options_, pc::TimeMode::real_time, hooks);
            if (status != restart_status) {
                box_.status = status;
                break;
            }
            start = restart_at_;
        }
        if (console) pc::set_console_output(std::move(console));
    }

private:
    void begin_seek()
    {
        control_.seek_started();
        seek_begun_ = Clock::now();
        audio_.clear();
    }

    void seek_reached()
    {
        arrived_in_virtual_time_ = true;
        seek_seconds_ = std::chrono::duration<double>(Clock::now() - seek_begun_).count();
    }

    // The parts this run has reached (in virtual time up to a seek's retrace, then as
    // shown), handed over with the frames.
    void follow_parts(std::int64_t frame)
    {
        if (follower_.see(frame)) parts_changed_ = true;
    }

    void hand_over(std::int64_t frame)
    {
        {
            std::lock_guard guard(box_.lock);
            const pc::Vga& vga = pc::machine().vga;
            // Most retraces show the picture of the one before (a page held, an effect
            // drawing at half the rate): no copy then.
            if (!std::equal(box_.pixels.begin(), box_.pixels.end(), vga.vram.begin()) || box_.dac != vga.dac) {
                std::copy_n(vga.vram.begin(), box_.pixels.size(), box_.pixels.begin());
                box_.dac = vga.dac;
                ++box_.picture_number;
            }
            box_.frame = frame;
            box_.song_position = song_position.raw();
            box_.song_row = song_row.raw();
            box_.sound_lag = audio_.lag_seconds();
            box_.seek_seconds = std::exchange(seek_seconds_, std::nullopt);
            box_.frame_ready = true;
            if (show_under_way()) box_.mode_13h_seen = true;
            if (std::exchange(parts_changed_, false)) box_.parts_seen = follower_.starts();
            for (const std::uint8_t code : box_.keys) pc::queue_key(pc::machine().now, code);
            box_.keys.clear();
        }
        wake_window_thread();
    }

    void retrace(std::int64_t frame)
    {
        hand_over(frame);
        if (box_.stop_status >= 0) throw HostStop{box_.stop_status};
        const bool exact = arrived_in_virtual_time_ || pc::machine().mode == pc::TimeMode::virtual_time;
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
            pc::machine().mode = pc::TimeMode::virtual_time;
            stepped_ = true;
            return;
        }
        audio_.pause(false, std::exchange(stepped_, false));
        // Fast: the wall clock jumps three quarters of a frame at every retrace, so a frame
        // takes a quarter of its time; what the machine lagged it by stays.
        if (answer.fast) pc::set_wall_clock(std::max(pc::machine().now, pc::wall_now()) + pc::ticks_per_frame * 3 / 4);
        else if (answer.resumed || pc::machine().mode == pc::TimeMode::virtual_time)
            pc::set_wall_clock(pc::machine().now);
    }

    const HostOptions& options_;
    Mailbox& box_;
    ShowControl& control_;
    WindowAudio& audio_;
    std::int64_t restart_at_ = 0;
    PartFollower follower_;
    bool parts_changed_ = false;
    bool arrived_in_virtual_time_ = false;
    bool stepped_ = false;
    Clock::time_point seek_begun_{};
    std::optional<double> seek_seconds_;
};

// The window thread's state beyond the window itself.
struct WindowSide {
    WindowSide(const HostOptions& o, Mailbox& b, ShowControl& c, WindowAudio& a, VideoWindow& w)
        : options(o), box(b), control(c), audio(a), window(w)
    {
    }

    const HostOptions& options;
    Mailbox& box;
    ShowControl& control;
    WindowAudio& audio;
    VideoWindow& window;
    CloseRequests closes;

    // The part map: made the first time something needs it (a seek, Page Up or Down, the
    // timeline), by a child process, while the show goes on.
    bool mapped = false;
    std::vector<std::int64_t> part_starts;
    std::int64_t last_frame = 1;
    std::int64_t hold_frame = 0;
    // The child is started on the machine's thread, at a retrace: there the show's state,
    // which the child takes a copy of, stands between two steps.
    PartMapChild map_child;
    enum MapChild { not_asked, asked, started, failed };
    std::atomic<int> map_child_state{not_asked};
    Clock::time_point map_asked_at{};
    std::vector<std::function<void()>> waiting_for_map;

    bool timeline_on = false;
    Clock::time_point last_input{};
    int volume = 100;
    bool muted = false;
    Clock::time_point volume_changed{};
    bool volume_shown = false;

    // The presented frame rate over the last second.
    std::vector<Clock::time_point> recent_presents;
    long long presented = 0;
    Clock::time_point first_present{}, last_present{};
    // Measuring a seek or a pause: frames presented since, the present before it.
    int frames_since_event = -1;
    double lag_sum = 0;
    int lags = 0;
    std::deque<double> recent_lags;  // over the last frames presented
    std::optional<double> lag_before;
    std::string event;
    Clock::time_point before_event{};

    // The map, when the machine's thread made one for --start-at or the child has finished.
    void take_map()
    {
        if (mapped) return;
        std::optional<PartMap> map;
        {
            std::lock_guard guard(box.lock);
            map = box.map;
        }
        if (!map && map_child_state.load(std::memory_order_acquire) == started) {
            bool failed = false;
            map = map_child.poll(failed);
            if (failed) {
                map_child_state = MapChild::failed;
                host_line("could not map the show's parts: seeks, Page Up, Page Down and the timeline are off");
                waiting_for_map.clear();
            } else if (map && options.stats) {
                host_line("mapped the show's parts in %.3f s",
                          std::chrono::duration<double>(Clock::now() - map_asked_at).count());
            }
        }
        if (!map) return;
        mapped = true;
        part_starts = map->starts;
        hold_frame = map->hold_frame;
        last_frame = map->ended ? map->last_frame : std::max<std::int64_t>(hold_frame + seek_long, 1);
        for (const auto& action : std::exchange(waiting_for_map, {})) action();
        redraw = true;
    }

    // Runs `action` with the part map: at once when it is there, else once it is made.
    void with_map(std::function<void()> action)
    {
        take_map();
        if (mapped) {
            action();
            return;
        }
        if (map_child_state == failed) return;
        waiting_for_map.push_back(std::move(action));
        if (map_child_state != not_asked) return;
        map_child_state = asked;
        map_asked_at = Clock::now();
        control.at_next_retrace([this] {
            if (map_child.start(options)) {
                map_child_state.store(started, std::memory_order_release);
                return;
            }
            host_line("cannot map the show's parts: %s", std::strerror(errno));
            map_child_state = failed;
        });
    }

    double presented_fps() const
    {
        if (recent_presents.size() < 2) return 0;
        return static_cast<double>(recent_presents.size() - 1) /
               std::chrono::duration<double>(recent_presents.back() - recent_presents.front()).count();
    }

    std::int64_t clamp_frame(std::int64_t frame) const
    {
        // Without the card nothing lies beyond the hold.
        const std::int64_t last = hold_frame ? hold_frame : last_frame;
        return std::clamp<std::int64_t>(frame, 1, last);
    }

    void note_event(const char* what)
    {
        event = what;
        frames_since_event = 0;
        lag_sum = 0;
        lags = 0;
        lag_before.reset();
        if (!recent_lags.empty()) {
            double sum = 0;
            for (const double l : recent_lags) sum += l;
            lag_before = sum / static_cast<double>(recent_lags.size());
        }
        before_event = last_present;
    }

    // Seeks other than to the start are kept within the show's length: they need the map.
    void seek_to(std::int64_t frame)
    {
        if (frame == 0) {
            control.seek_to(0);
            note_event("restart");
            return;
        }
        with_map([this, frame] {
            control.seek_to(clamp_frame(frame));
            note_event("seek");
        });
    }

    // From where the show is going: presses during a seek add up.
    void seek_by(std::int64_t frames)
    {
        with_map([this, frames] {
            control.seek_to(clamp_frame(control.target() + frames));
            note_event("seek");
        });
    }

    std::vector<std::int64_t> parts_seen()
    {
        std::lock_guard guard(box.lock);
        return box.parts_seen;
    }

    std::int64_t box_frame()
    {
        std::lock_guard guard(box.lock);
        return box.frame;
    }

    // Page Up / Page Down: the start of the part before or after the one the show is in or
    // going to (presses during a seek add up).
    void seek_part(int direction)
    {
        with_map([this, direction] { seek_part_from(control.target(), direction); });
    }

    void seek_part_from(std::int64_t frame, int direction)
    {
        if (part_starts.empty()) return;
        const auto current = part_at(part_starts, frame);
        std::int64_t target = 1;
        if (direction > 0) {
            const std::size_t next = current ? *current + 1 : 0;
            if (next >= part_starts.size()) return;
            target = part_starts[next];
        } else if (current) {
            // Back to the start of the part shown, or to the one before when just begun.
            const bool just_begun = frame - part_starts[*current] < 2 * frames_per_second;
            target = just_begun ? (*current > 0 ? part_starts[*current - 1] : 1) : part_starts[*current];
        }
        control.seek_to(clamp_frame(target));
        note_event("seek");
    }

    // The timeline marks the parts along the show's length: it waits for the map.
    void show_timeline()
    {
        with_map([this] {
            timeline_on = true;
            last_input = Clock::now();
        });
    }

    // Tab held: four times real time, the sound muted.
    void fast_changed(bool fast)
    {
        control.set_fast(fast);
        audio.set_fast(fast);
        const std::int64_t frame = box_frame();
        if (fast) {
            fast_from = frame;
            fast_since = Clock::now();
        } else if (options.stats) {
            host_line("fast from retrace %lld to %lld in %.3f s", static_cast<long long>(fast_from),
                      static_cast<long long>(frame), std::chrono::duration<double>(Clock::now() - fast_since).count());
        }
    }

    void change_volume(int step)
    {
        volume = std::clamp(volume + step, 0, 100);
        muted = false;
        audio.set_muted(false);
        audio.set_volume(volume);
        volume_changed = Clock::now();
        volume_shown = true;
    }

    void press_esc()
    {
        std::lock_guard guard(box.lock);
        box.keys.push_back(esc_make);
    }

    void handle(const SDL_Event& e)
    {
        CloseRequests::Action close = CloseRequests::Action::none;
        if (e.type == SDL_QUIT) close = closes.quit_asked();
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close = closes.window_closed();
        switch (close) {
        case CloseRequests::Action::none: break;
        case CloseRequests::Action::press_esc:
            // The first close ends the show as Esc does, paused or not.
            if (control.paused()) control.toggle_pause();
            press_esc();
            return;
        case CloseRequests::Action::quit:
            box.stop_status = 0;
            control.release();
            return;
        }
        if (e.type == SDL_WINDOWEVENT)
            window.picture_lost();  // shown, exposed, resized, moved: the surface may hold nothing
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            redraw = true;
            return;
        }
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            int w = 0, h = 0;
            window.size(w, h);
            // A click shows the timeline; on it, it seeks there; elsewhere it hides it.
            const bool was_on = timeline_opacity() > 0;
            last_input = Clock::now();
            redraw = true;
            const auto frame = timeline_frame_at(timeline_bar(w, h), e.button.x, e.button.y, last_frame);
            if (was_on && frame) seek_to(*frame);
            else if (was_on) timeline_on = false;
            else show_timeline();
            return;
        }
        if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode key = e.key.keysym.sym;
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        if (down) last_input = Clock::now();
        if (key == SDLK_TAB) {
            if (down != control.fast()) fast_changed(down);
            return;
        }
        if (down && handle_host_key(e.key.keysym, shift)) return;
        if (key == SDLK_F12) {
            if (down && !e.key.repeat) save_shown_screen(box);
            return;
        }
        if (is_host_key(key)) return;
        if (e.key.repeat) return;
        if (key == SDLK_ESCAPE && down && control.paused()) control.toggle_pause();  // Esc ends the show, paused or not
        const std::uint8_t code = set1_scan_code(e.key.keysym.scancode);
        if (!code) return;
        std::lock_guard guard(box.lock);
        box.keys.push_back(down ? code : static_cast<std::uint8_t>(code | 0x80));
    }

    static bool is_host_key(SDL_Keycode key)
    {
        switch (key) {
        case SDLK_LEFT:
        case SDLK_RIGHT:
        case SDLK_PAGEUP:
        case SDLK_PAGEDOWN:
        case SDLK_HOME:
        case SDLK_PAUSE:
        case SDLK_p:
        case SDLK_PERIOD:
        case SDLK_COMMA:
        case SDLK_o:
        case SDLK_m:
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_F11: return true;
        default: return false;
        }
    }

    // The keys the host takes for itself; true when this one was.
    bool handle_host_key(const SDL_Keysym& k, bool shift)
    {
        switch (k.sym) {
        case SDLK_F11:
            if (window.is_open()) window.toggle_fullscreen();
            return true;
        case SDLK_RETURN:
            if (!(k.mod & KMOD_ALT)) return false;
            if (window.is_open()) window.toggle_fullscreen();
            return true;
        case SDLK_LEFT: seek_by(-(shift ? seek_short : seek_long)); break;
        case SDLK_RIGHT: seek_by(shift ? seek_short : seek_long); break;
        case SDLK_PAGEUP: seek_part(-1); break;
        case SDLK_PAGEDOWN: seek_part(1); break;
        case SDLK_HOME: seek_to(0); break;
        case SDLK_PAUSE:
        case SDLK_p:
            control.toggle_pause();
            if (!control.paused()) note_event("pause");
            break;
        case SDLK_PERIOD: control.step(1); break;
        case SDLK_COMMA: control.step(-1); break;
        case SDLK_o:
            if (timeline_on) timeline_on = false;
            else show_timeline();
            last_input = Clock::now();
            break;
        case SDLK_m:
            muted = !muted;
            audio.set_muted(muted);
            volume_changed = Clock::now();
            volume_shown = true;
            break;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: change_volume(10); break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: change_volume(-10); break;
        default: return false;
        }
        redraw = true;
        return true;
    }

    // "vompa - prism", with "paused" and, for a moment after a change, the volume.
    std::string title()
    {
        std::string t = "vompa";
        std::int64_t frame;
        {
            std::lock_guard guard(box.lock);
            frame = box.frame;
        }
        if (const auto part = part_at(mapped ? part_starts : parts_seen(), frame))
            t += std::string(" - ") + std::string(show_part_names[*part]);
        if (control.seeking()) t += " - seeking";
        if (control.paused()) t += " - paused";
        if (control.fast()) t += " - fast";
        if (volume_shown && Clock::now() - volume_changed < volume_shown_for)
            t += muted ? " - muted" : " - volume " + std::to_string(volume) + "%";
        else if (muted) t += " - muted";
        return t;
    }

    double timeline_opacity() const
    {
        if (!timeline_on) return 0;
        const auto idle = Clock::now() - last_input;
        if (idle < timeline_shown_for) return 1;
        const double fading = std::chrono::duration<double>(idle - timeline_shown_for) / timeline_fade;
        return std::max(0.0, 1 - fading);
    }

    bool redraw = false;
    std::int64_t waits_seen = 0;
    std::int64_t fast_from = 0;
    Clock::time_point fast_since{};
};

}  // namespace

int run_window(const HostOptions& options)
{
    if (options.list_audio_devices) {
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            host_line("cannot start the sound system: %s", SDL_GetError());
            return 1;
        }
        print_audio_devices();
        SDL_Quit();
        return 0;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "vompa: cannot open a window: %s\n"
                     "Without a display, run it with --headless.\n",
                     SDL_GetError());
        return 1;
    }
    const SdlSession sdl;
    // Without a display SDL falls back to drawing off screen: say so instead of running
    // the show unseen, unless that driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        std::fprintf(stderr, "vompa: cannot open a window: no display was found (is DISPLAY or WAYLAND_DISPLAY set?)\n"
                             "Without a display, run it with --headless.\n");
        return 1;
    }
    install_interrupt_signal();
    frame_event = SDL_RegisterEvents(1);
    VideoWindow w;
    WindowAudio audio(options.audio_device);  // the machine thread's
    Mailbox box;
    ShowControl control;
    WindowSide side(options, box, control, audio, w);

    MachineSide machine(options, box, control, audio);
    std::thread machine_thread([&] {
        machine.run();
        box.show_finished = true;
        wake_window_thread();
    });

    while (!box.show_finished) {
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, 100) != 0;
        if (got) {
            do {
                if (e.type != frame_event) side.handle(e);
            } while (SDL_PollEvent(&e));
        }
        if (interrupt_signalled()) {
            box.stop_status = 130;
            control.release();
        }
        side.take_map();
        if (options.stats && control.waits() != side.waits_seen) {
            side.waits_seen = control.waits();
            host_line("paused at retrace %lld", static_cast<long long>(control.frame()));
        }
        bool fresh = false;
        std::optional<double> seek_seconds, lag;
        std::int64_t frame = 0;
        TimelineView view;
        {
            std::lock_guard guard(box.lock);
            if (box.frame_ready && box.mode_13h_seen) {
                if (box.shown_number != box.picture_number) {
                    box.shown_pixels = box.pixels;
                    box.shown_dac = box.dac;
                    box.shown_number = box.picture_number;
                }
                fresh = true;
                seek_seconds = box.seek_seconds;
                lag = box.sound_lag;
            }
            box.frame_ready = false;
            frame = box.frame;
            view.song_position = box.song_position;
            view.song_row = box.song_row;
        }
        // Between frames (paused, seeking) only a change on the window is drawn.
        const double opacity = side.timeline_opacity();
        const bool fading = opacity > 0 && opacity < 1;
        if (w.is_open()) w.set_title(side.title());
        if (!fresh && !side.redraw && !fading && !(w.is_open() && !got && opacity > 0)) continue;
        if (!box.mode_13h_seen) continue;
        side.redraw = false;
        if (!w.is_open()) {
            w.set_title(side.title());
            if (!w.open(options.window_width, options.window_height, options.fullscreen)) {
                host_line("cannot open a window: %s", SDL_GetError());
                box.stop_status = 1;
                control.release();
                continue;
            }
        }
        view.part_starts = side.part_starts;
        view.last_frame = side.last_frame;
        view.frame = frame;
        if (options.stats) view.presented_fps = side.presented_fps();
        view.paused = control.paused();
        WindowOverlay overlay;
        if (opacity > 0)
            overlay = [&view, opacity](std::span<std::uint32_t> pixels, int width, int height, int pitch) {
                draw_timeline(pixels, width, height, pitch, view, opacity);
            };
        w.present(box.shown_pixels.data(), box.shown_dac.data(), overlay);
        w.set_title(side.title());
        if (!fresh) continue;
        const Clock::time_point now = Clock::now();
        side.recent_presents.push_back(now);
        while (side.recent_presents.size() > 2 && now - side.recent_presents.front() > std::chrono::seconds(1))
            side.recent_presents.erase(side.recent_presents.begin());
        if (options.stats && seek_seconds) {
            // Playing, the picture stands still from the last frame before the seek.
            char stood[64] = "";
            if (side.presented && !view.paused && side.event == "seek")
                std::snprintf(stood, sizeof stood, "; the picture stood still for %.3f s",
                              std::chrono::duration<double>(now - side.before_event).count());
            host_line("seek to retrace %lld took %.3f s%s", static_cast<long long>(frame), *seek_seconds, stood);
        }
        if (lag) {
            side.recent_lags.push_back(*lag);
            if (side.recent_lags.size() > lag_measured_over) side.recent_lags.pop_front();
        }
        if (side.frames_since_event >= 0 && ++side.frames_since_event > lag_measured_after) {
            if (lag) {
                side.lag_sum += *lag;
                ++side.lags;
            }
            if (side.frames_since_event == lag_measured_after + lag_measured_over) {
                side.frames_since_event = -1;
                if (options.stats && side.lags) {
                    char before[48] = "";
                    if (side.lag_before)
                        std::snprintf(before, sizeof before, " (before it: %.1f ms)", *side.lag_before * 1000);
                    host_line("after the %s, up to retrace %lld the sound lags the picture by %.1f ms%s",
                              side.event.c_str(), static_cast<long long>(frame), side.lag_sum / side.lags * 1000,
                              before);
                }
            }
        }
        side.last_present = now;
        if (side.presented++ == 0) side.first_present = now;
        // Steady play, for comparison: the queue has settled a second and a half in.
        if (side.presented == steady_after) side.note_event("start");
    }
    control.release();
    machine_thread.join();
    if (options.stats && side.presented > 1) {
        const double seconds = std::chrono::duration<double>(side.last_present - side.first_present).count();
        host_line("presented %lld frames in %.3f s (%.3f per second)", side.presented, seconds,
                  static_cast<double>(side.presented - 1) / seconds);
    }
    if (options.stats) host_line("%s", box.shut_down ? "the show shut down" : "stopped at once");
    return box.status;
}
