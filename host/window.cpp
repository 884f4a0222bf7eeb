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
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "host/recorder_screenshot.h"
#include "host/scancodes.h"
#include "host/sharp_scaler.h"
#include "host/session.h"
#include "pc/gf1.h"

namespace {

constexpr int screen_width = 320, screen_height = 200;
constexpr int esc_make = 0x01;
// Audio: keep about 40 ms queued; a stall that drains the queue refills it to that depth.
constexpr double queue_target_seconds = 0.040;
// The sound device's clock is not the machine's: each chunk is stretched or squeezed (by
// linear interpolation, at most 6%) toward the target depth, so that the queue neither
// drains into gaps nor grows. The depth is smoothed first: it jumps by a device buffer
// whenever the device takes one, and the correction must not warble.
constexpr double depth_smoothing = 1.0 / 32;
constexpr double depth_correction = 1.0 / 32;  // frames of stretch per frame of depth error
constexpr double max_stretch = 0.06;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Surface* picture = nullptr;  // the scaled screen, when the window's own format is not XRGB
    SharpScaler scaler;
    std::array<std::uint32_t, screen_width * screen_height> source{};
    SDL_AudioDeviceID audio = 0;
    std::uint32_t audio_rate = 44100;
    int closes = 0;
    bool audio_tried = false;

    ~Window()
    {
        if (audio) SDL_CloseAudioDevice(audio);
        if (picture) SDL_FreeSurface(picture);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool open()
    {
        // The picture is drawn in software; present it through the window system's own
        // shared-memory framebuffer rather than through a 3D renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow("vompa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                  SDL_WINDOW_RESIZABLE);
        return window != nullptr;
    }

    // The 4:3 picture, letterboxed in a w x h window.
    static SDL_Rect picture_rect(int w, int h)
    {
        SDL_Rect r{0, 0, w, h};
        if (w * 3 > h * 4) r.w = h * 4 / 3;
        else r.h = w * 3 / 4;
        r.x = (w - r.w) / 2;
        r.y = (h - r.h) / 2;
        return r;
    }

    // Scales the screen into the window's surface (drawn in software: a whole-factor
    // enlargement fitted smoothly, see SharpScaler) and shows it.
    void present(const std::uint8_t* pixels, const std::uint8_t* dac)
    {
        std::array<std::uint32_t, 256> colours;
        for (int i = 0; i < 256; ++i)
            colours[i] = (static_cast<std::uint32_t>(pc::dac_to_8bit(dac[i * 3])) << 16) |
                         (static_cast<std::uint32_t>(pc::dac_to_8bit(dac[i * 3 + 1])) << 8) |
                         pc::dac_to_8bit(dac[i * 3 + 2]);
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = colours[pixels[i]];

        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        const SDL_Rect target = picture_rect(surface->w, surface->h);
        if (target.w < 1 || target.h < 1) return;
        scaler.configure(target.w, target.h);
        // Black bars beside or above and below the picture.
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect bars[] = {{0, 0, target.x, surface->h},
                                 {target.x + target.w, 0, surface->w - target.x - target.w, surface->h},
                                 {0, 0, surface->w, target.y},
                                 {0, target.y + target.h, surface->w, surface->h - target.y - target.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
        if (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
            SDL_LockSurface(surface);
            auto* base = static_cast<std::uint32_t*>(surface->pixels);
            const int pitch = surface->pitch / 4;
            scaler.scale(source, base + static_cast<std::ptrdiff_t>(target.y) * pitch + target.x, pitch);
            SDL_UnlockSurface(surface);
        } else {
            if (!picture || picture->w != target.w || picture->h != target.h) {
                if (picture) SDL_FreeSurface(picture);
                picture = SDL_CreateRGBSurfaceWithFormat(0, target.w, target.h, 32, SDL_PIXELFORMAT_RGB888);
                if (!picture) return;
            }
            scaler.scale(source, static_cast<std::uint32_t*>(picture->pixels), picture->pitch / 4);
            SDL_Rect to = target;
            SDL_BlitSurface(picture, nullptr, surface, &to);
        }
        SDL_UpdateWindowSurface(window);
    }

    void toggle_fullscreen()
    {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void open_audio()
    {
        if (!pc::gf1_installed()) return;
        audio_rate = pc::gf1_rate_numerator() / pc::gf1_rate_denominator();
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(audio_rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio) {
            std::fprintf(stderr, "vompa: no audio device (%s); the show goes on without sound\n", SDL_GetError());
            return;
        }
        SDL_PauseAudioDevice(audio, 0);
    }

    void queue_audio(std::span<const std::int16_t> samples)
    {
        if (!audio || samples.size() < 2) return;
        const auto target = static_cast<std::uint32_t>(queue_target_seconds * audio_rate);  // frames
        std::uint32_t queued = SDL_GetQueuedAudioSize(audio) / 4;
        if (queued == 0) {
            // Drained (start-up or a stall): prime it back to its depth with silence rather
            // than letting every push underrun again.
            static const std::array<std::int16_t, 4096> silence{};
            for (std::uint32_t fill = target; fill > 0;) {
                const std::uint32_t n = std::min<std::uint32_t>(fill, silence.size() / 2);
                SDL_QueueAudio(audio, silence.data(), n * 4);
                fill -= n;
            }
            queued = target;
            smoothed_depth_error = 0;
        } else if (queued > 4 * target) {
            SDL_ClearQueuedAudio(audio);  // far behind the picture: catch up
            queued = 0;
        }
        const double error = static_cast<double>(queued) - target;
        smoothed_depth_error += (error - smoothed_depth_error) * depth_smoothing;
        const double frames = static_cast<double>(samples.size() / 2);
        const double wanted = std::clamp(frames - smoothed_depth_error * depth_correction + frame_carry,
                                         frames * (1 - max_stretch), frames * (1 + max_stretch));
        const auto out_frames = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
        frame_carry = wanted - static_cast<double>(out_frames);
        stretch(samples, out_frames);
        SDL_QueueAudio(audio, paced.data(), static_cast<std::uint32_t>(paced.size() * sizeof(std::int16_t)));
    }

    // Resamples interleaved stereo to `out_frames` frames, first and last frames kept.
    void stretch(std::span<const std::int16_t> in, std::size_t out_frames)
    {
        const std::size_t in_frames = in.size() / 2;
        paced.resize(out_frames * 2);
        if (out_frames == in_frames || out_frames == 1 || in_frames == 1) {
            for (std::size_t j = 0; j < out_frames; ++j) {
                const std::size_t i = std::min(j, in_frames - 1);
                paced[2 * j] = in[2 * i];
                paced[2 * j + 1] = in[2 * i + 1];
            }
            return;
        }
        const double step = static_cast<double>(in_frames - 1) / static_cast<double>(out_frames - 1);
        for (std::size_t j = 0; j < out_frames; ++j) {
            const double x = static_cast<double>(j) * step;
            const std::size_t i = std::min(static_cast<std::size_t>(x), in_frames - 2);
            const double f = x - static_cast<double>(i);
            for (std::size_t c = 0; c < 2; ++c) {
                const double a = in[2 * i + c], b = in[2 * (i + 1) + c];
                paced[2 * j + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
            }
        }
    }

    double smoothed_depth_error = 0;
    double frame_carry = 0;
    std::vector<std::int16_t> paced;
};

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
    std::vector<std::uint8_t> keys;  // set-1 codes waiting for the emulated keyboard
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
    const std::string name = recording::save_screenshot(rgb);
    if (name.empty()) std::fprintf(stderr, "vompa: could not save a screenshot in the current folder\n");
    else std::printf("vompa: saved the screen as %s\n", name.c_str());
    std::fflush(stdout);
}

// The window thread's handling of one event.
void handle_event(const SDL_Event& e, Window& w, Mailbox& box)
{
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // The first close presses Esc and holds it; a second one quits at once.
        if (++w.closes > 1) box.stop_status = 0;
        std::lock_guard guard(box.lock);
        box.keys.push_back(esc_make);
    } else if (e.type == SDL_WINDOWEVENT) {
        // Shown, exposed, resized, moved: what the window surface holds may be gone.
        w.scaler.redraw_all();
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode key = e.key.keysym.sym;
        if (down && (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            if (w.window) w.toggle_fullscreen();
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
    // Without a display SDL falls back to drawing off screen: say so instead of running
    // the show unseen, unless that driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        std::fprintf(stderr,
                     "vompa: cannot open a window: no display was found (is DISPLAY or WAYLAND_DISPLAY set?)\n"
                     "Without a display, run it with --headless.\n");
        SDL_Quit();
        return 1;
    }
    install_interrupt_signal();
    frame_event = SDL_RegisterEvents(1);
    Window w;
    Mailbox box;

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
    hooks.on_audio = [&w](std::span<const std::int16_t> samples) {
        if (!w.audio_tried) {
            w.audio_tried = true;
            w.open_audio();
        }
        w.queue_audio(samples);
    };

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
            if (e.type != frame_event) handle_event(e, w, box);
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
        if (!w.window && !w.open()) {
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
