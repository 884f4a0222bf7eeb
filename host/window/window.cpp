// The window host: real time, the screen in a resizable SDL2 window presented at every
// emulated retrace, the card's output through SDL2 audio, keys as set-1 scan codes, and
// time control (seek, pause, step, fast-forward) with a timeline drawn over the picture.
//
// The machine runs on a thread of its own (machine_side.cpp), so that presenting a frame
// (milliseconds on a slow renderer) never eats into the emulated time the show is waiting
// in; this thread owns the window (window_side.cpp takes the user's input), takes the
// frames the machine hands over through the mailbox at each retrace and passes keys and
// time control back. A seek runs the show again from its start in virtual time on the
// machine's thread while the window goes on showing the last picture.
#include "host/window/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "host/session/console.h"
#include "host/session/session.h"
#include "host/session/show_control.h"
#include "host/session/stop_signals.h"
#include "host/window/first_run_notice.h"
#include "host/window/help_overlay.h"
#include "host/window/machine_side.h"
#include "host/window/mailbox.h"
#include "host/window/present_stats.h"
#include "host/window/timeline_overlay.h"
#include "host/window/video_window.h"
#include "host/window/window_audio.h"
#include "host/window/window_side.h"
#include "host/window/x_window_gone.h"

namespace {

Uint32 frame_event = 0;

void wake_window_thread()
{
    SDL_Event e{};
    e.type = frame_event;
    SDL_PushEvent(&e);
}

// Ends SDL when the window host is done with it, after the window and the sound device.
struct SdlSession {
    SdlSession() = default;
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// --list-audio-devices.
int list_audio_devices()
{
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        host_line("cannot start the sound system: %s", SDL_GetError());
        return 1;
    }
    print_audio_devices();
    SDL_Quit();
    return 0;
}

// Wayland's client library prints its own line on standard error when it cannot find the
// compositor's socket. Without an absolute XDG_RUNTIME_DIR or WAYLAND_DISPLAY there
// is no socket to find, so SDL is given its other drivers only (unless the user chose).
void skip_unreachable_wayland()
{
    if (std::getenv("SDL_VIDEODRIVER")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((runtime && runtime[0] == '/') || (wayland && wayland[0] == '/')) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL with its video, or a message why not. Without a display SDL falls back to drawing
// off screen: that is refused too, unless that driver was asked for by name.
bool start_sdl()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the stop signals are ours (install_stop_signals)
    watch_for_window_gone();
    skip_unreachable_wayland();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "vompa: cannot open a window: %s\n"
                     "Without a display, run it with --headless.\n",
                     SDL_GetError());
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        std::fprintf(stderr, "vompa: cannot open a window: no display was found (is DISPLAY or WAYLAND_DISPLAY set?)\n"
                             "Without a display, run it with --headless.\n");
        SDL_Quit();
        return false;
    }
    return true;
}

// The window thread's loop, until the machine's thread is done.
class WindowLoop {
public:
    WindowLoop(const HostOptions& options, Mailbox& box, ShowControl& control, WindowAudio& audio)
        : options_(options),
          box_(box),
          control_(control),
          stats_(options.stats),
          side_(options, box, control, audio, window_, stats_)
    {
    }

    void run()
    {
        while (!box_.show_finished) step();
        side_.finish(last_frame_);
    }
    const PresentStats& stats() const { return stats_; }
    // The first start's notice on flashing, in the window the show will then play in.
    NoticeAnswer first_run_notice() { return run_first_run_notice(window_, options_); }

private:
    // Events, then the frame the machine handed over, if any.
    void step()
    {
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, 100) != 0;
        if (got) {
            do {
                if (e.type != frame_event) side_.handle(e);
            } while (SDL_PollEvent(&e));
        }
        if (interrupt_signalled()) stop(128 + stop_signal());
        if (window_gone() && box_.stop_status < 0) {
            host_line("the window was destroyed from outside: the show ends");
            stop(0);
        }
        side_.take_map();
        if (options_.stats && control_.waits() != waits_seen_) {
            waits_seen_ = control_.waits();
            host_line("paused at retrace %lld", static_cast<long long>(control_.frame()));
        }
        // In full screen the pointer shows with the timeline, for the viewer to aim with.
        window_.show_pointer(side_.timeline_opacity() > 0);
        const Mailbox::Taken taken = box_.take();
        if (taken.fresh) last_frame_ = taken.frame;
        side_.frame_taken(taken.fresh);
        present(taken, got);
    }

    void stop(int status)
    {
        box_.stop_status = status;
        control_.release();
    }

    // Between frames (paused, seeking) only a change on the window is drawn.
    void present(const Mailbox::Taken& taken, bool got_event)
    {
        const double opacity = side_.timeline_opacity();
        const bool fading = opacity > 0 && opacity < 1;
        if (window_.is_open()) window_.set_title(side_.title());
        // A timeline or help drawn before and wanted no more: the picture once more without.
        const bool overlay_gone = overlay_drawn_ && opacity <= 0 && !side_.help_shown();
        if (!taken.fresh && !side_.redraw && !fading && !overlay_gone &&
            !(window_.is_open() && !got_event && opacity > 0))
            return;
        if (!taken.under_way) return;
        side_.redraw = false;
        if (!window_.is_open()) {
            window_.set_title(side_.title());
            if (!window_.open(options_.window_width, options_.window_height, options_.fullscreen)) {
                host_line("cannot open a window: %s", SDL_GetError());
                stop(1);
                return;
            }
        }
        TimelineView view;
        view.song_position = taken.song_position;
        view.song_row = taken.song_row;
        view.part_starts = side_.map.part_starts();
        view.last_frame = side_.map.last_frame();
        view.frame = taken.frame;
        if (options_.stats) view.presented_fps = stats_.presented_fps();
        view.hovered = side_.hovered();
        // Dragging, the bar tells the moment under the pointer, whose preview shows.
        if (side_.preview_pixels() && view.hovered) view.frame = *view.hovered;
        view.paused = control_.paused();
        // The host's own drawing, at the window's resolution over the finished picture.
        WindowOverlay overlay;
        const bool help = side_.help_shown();
        if (opacity > 0 || help)
            overlay = [&view, opacity, help](std::span<std::uint32_t> pixels, int width, int height, int pitch) {
                if (opacity > 0) draw_timeline(pixels, width, height, pitch, view, opacity);
                if (help) draw_help(pixels, width, height, pitch);
            };
        // A drag along the timeline shows the previews.
        const std::uint8_t* preview = side_.preview_pixels();
        if (preview) window_.present(preview, side_.preview_dac(), overlay);
        else if (box_.calm_showing()) window_.present_rgb(box_.calm_shown(), overlay);
        else window_.present(box_.shown_pixels(), box_.shown_dac(), overlay);
        if (preview) side_.preview_presented();
        overlay_drawn_ = static_cast<bool>(overlay);
        window_.set_title(side_.title());
        if (taken.fresh)
            stats_.presented(std::chrono::steady_clock::now(), taken.frame, taken.seek, taken.sound_lag, view.paused);
    }

    const HostOptions& options_;
    Mailbox& box_;
    ShowControl& control_;
    VideoWindow window_;
    PresentStats stats_;
    WindowSide side_;
    std::int64_t waits_seen_ = 0;
    std::int64_t last_frame_ = 0;  // of the last frame taken
    bool overlay_drawn_ = false;
};

}  // namespace

int run_window(const HostOptions& options)
{
    if (options.list_audio_devices) return list_audio_devices();
    if (!start_sdl()) return 1;
    const SdlSession sdl;
    install_stop_signals();
    frame_event = SDL_RegisterEvents(1);
    say_flash_warning();
    WindowAudio audio(options.audio_device);  // the machine thread's
    Mailbox box;
    box.set_calm(options.calm);
    ShowControl control;
    WindowLoop loop(options, box, control, audio);
    if (first_run_notice_wanted(options)) {
        const NoticeAnswer answer = loop.first_run_notice();
        if (answer == NoticeAnswer::quit) return 0;
        if (answer == NoticeAnswer::calm) box.set_calm(true);
    }
    MachineSide machine(options, box, control, audio, wake_window_thread);
    std::thread machine_thread([&] {
        machine.run();
        box.show_finished = true;
        wake_window_thread();
    });
    loop.run();
    control.release();
    machine_thread.join();
    loop.stats().report_end(box.shut_down);
    return box.status;
}
