// The window host: real time, the screen in a resizable SDL2 window presented at every
// emulated retrace, the card's output through SDL2 audio, keys as set-1 scan codes.
//
// The machine runs on a thread of its own, so that presenting a frame (milliseconds on a
// slow renderer) never eats into the emulated time the show is waiting in; the main
// thread owns the window, takes the frames the machine hands over at each retrace and
// passes keys back.
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/scancodes.h"
#include "host/screenshot.h"
#include "host/session.h"
#include "host/video_window.h"
#include "host/window_audio.h"

namespace {

constexpr int esc_make = 0x01;

// What the machine's thread and the window's thread hand each other.
struct Mailbox {
    std::mutex lock;
    std::array<std::uint8_t, 64000> pixels{};
    std::array<std::uint8_t, 768> dac{};
    // The window thread's own copy, taken under the lock.
    std::array<std::uint8_t, 64000> shown_pixels{};
    std::array<std::uint8_t, 768> shown_dac{};
    bool frame_ready = false;
    bool mode_13h_seen = false;
    std::vector<std::uint8_t> keys;    // set-1 codes waiting for the emulated keyboard
    std::atomic<int> stop_status{-1};  // >= 0: end the run at the next retrace
    std::atomic<bool> show_finished{false};
    int status = 0;
};

Uint32 frame_event = 0;

void wake_window_thread()
{
    SDL_Event e{};
    e.type = frame_event;
    SDL_PushEvent(&e);
}

// F12: the picture last presented, as a 1600 x 1200 PNG in the current folder. The shown
// copy belongs to the window thread, which is the one handling events.
void save_shown_screen(const Mailbox& box)
{
    ScreenRgb rgb;
    screen_rgb(box.shown_pixels.data(), box.shown_dac.data(), rgb);
    const std::string name = save_screenshot(rgb);
    if (name.empty()) std::fprintf(stderr, "vompa: could not save a screenshot in the current folder\n");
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

// The window thread's handling of one event; `closes` counts the requests to close.
void handle_event(const SDL_Event& e, VideoWindow& w, int& closes, Mailbox& box)
{
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // The first close presses Esc and holds it; a second one quits at once.
        if (++closes > 1) box.stop_status = 0;
        std::lock_guard guard(box.lock);
        box.keys.push_back(esc_make);
    } else if (e.type == SDL_WINDOWEVENT) {
        w.picture_lost();  // shown, exposed, resized, moved: the surface may hold nothing
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode key = e.key.keysym.sym;
        if (down && (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            if (w.is_open()) w.toggle_fullscreen();
            return;
        }
        if (key == SDLK_F12) {
            if (down && !e.key.repeat) save_shown_screen(box);
            return;
        }
        if (e.key.repeat) return;
        const std::uint8_t code = set1_scan_code(e.key.keysym.scancode);
        if (!code) return;
        std::lock_guard guard(box.lock);
        box.keys.push_back(down ? code : static_cast<std::uint8_t>(code | 0x80));
    }
}

}  // namespace

int run_window(const HostOptions& options)
{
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
    WindowAudio audio;  // the machine thread's
    Mailbox box;
    int closes = 0;

    HostHooks hooks;
    hooks.on_retrace = [&box](std::int64_t) {
        {
            std::lock_guard guard(box.lock);
            const pc::Vga& vga = pc::machine().vga;
            std::copy_n(vga.vram.begin(), box.pixels.size(), box.pixels.begin());
            box.dac = vga.dac;
            box.frame_ready = true;
            if (pc::machine().vga.mode == 0x13) box.mode_13h_seen = true;
            for (const std::uint8_t code : box.keys) pc::queue_key(pc::machine().now, code);
            box.keys.clear();
        }
        wake_window_thread();
        if (box.stop_status >= 0) throw HostStop{box.stop_status};
    };
    hooks.on_audio = [&audio](std::span<const std::int16_t> samples) { audio.play(samples); };

    std::thread machine_thread([&] {
        box.status = run_session(options, pc::TimeMode::real_time, hooks);
        box.show_finished = true;
        wake_window_thread();
    });

    long long presented = 0;
    std::chrono::steady_clock::time_point first_present, last_present;
    while (!box.show_finished) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        do {
            if (e.type != frame_event) handle_event(e, w, closes, box);
        } while (SDL_PollEvent(&e));
        if (interrupt_signalled()) box.stop_status = 130;
        bool present = false;
        {
            std::lock_guard guard(box.lock);
            if (box.frame_ready && box.mode_13h_seen) {
                box.shown_pixels = box.pixels;
                box.shown_dac = box.dac;
                present = true;
            }
            box.frame_ready = false;
        }
        if (!present) continue;
        if (!w.is_open() && !w.open()) {
            std::fprintf(stderr, "vompa: cannot open a window: %s\n", SDL_GetError());
            box.stop_status = 1;
            continue;
        }
        w.present(box.shown_pixels.data(), box.shown_dac.data());
        last_present = std::chrono::steady_clock::now();
        if (presented++ == 0) first_present = last_present;
    }
    machine_thread.join();
    if (options.stats && presented > 1) {
        const double seconds = std::chrono::duration<double>(last_present - first_present).count();
        std::fprintf(stderr, "vompa: presented %lld frames in %.3f s (%.3f per second)\n", presented, seconds,
                     static_cast<double>(presented - 1) / seconds);
    }
    return box.status;
}
