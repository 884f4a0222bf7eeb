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
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "host/scancodes.h"
#include "host/session.h"
#include "pc/gf1.h"

namespace {

constexpr int screen_width = 320, screen_height = 200;
constexpr int esc_make = 0x01;
// Audio: keep about 40 ms queued; a stall that drains the queue refills it to that depth.
constexpr double queue_target_seconds = 0.040;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* native = nullptr;     // 320 x 200, nearest
    SDL_Texture* prescaled = nullptr;  // integer multiple, scaled smoothly to the window
    int prescale_x = 0, prescale_y = 0;
    SDL_AudioDeviceID audio = 0;
    std::uint32_t audio_rate = 44100;
    int closes = 0;
    bool audio_tried = false;
    ScreenRgb rgb{};

    ~Window()
    {
        if (audio) SDL_CloseAudioDevice(audio);
        if (prescaled) SDL_DestroyTexture(prescaled);
        if (native) SDL_DestroyTexture(native);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool open()
    {
        window = SDL_CreateWindow("vompa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) return false;
        native = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                   screen_height);
        if (!native) return false;
        SDL_SetTextureScaleMode(native, SDL_ScaleModeNearest);
        return true;
    }

    // The 4:3 picture, letterboxed in the window's drawable area.
    SDL_Rect picture_rect() const
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_Rect r{0, 0, w, h};
        if (w * 3 > h * 4) r.w = h * 4 / 3;
        else r.h = w * 3 / 4;
        r.x = (w - r.w) / 2;
        r.y = (h - r.h) / 2;
        return r;
    }

    void ensure_prescaled(const SDL_Rect& target)
    {
        // The smallest integer multiple on each axis that is at least the target's size.
        const int kx = std::clamp((target.w + screen_width - 1) / screen_width, 1, 8);
        const int ky = std::clamp((target.h + screen_height - 1) / screen_height, 1, 8);
        if (prescaled && kx == prescale_x && ky == prescale_y) return;
        if (prescaled) SDL_DestroyTexture(prescaled);
        prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      screen_width * kx, screen_height * ky);
        if (prescaled) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
        prescale_x = kx;
        prescale_y = ky;
    }

    void present()
    {
        SDL_UpdateTexture(native, nullptr, rgb.data(), screen_width * 3);
        const SDL_Rect target = picture_rect();
        ensure_prescaled(target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        if (prescaled) {
            SDL_SetRenderTarget(renderer, prescaled);
            SDL_RenderCopy(renderer, native, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, prescaled, nullptr, &target);
        } else {
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, native, nullptr, &target);
        }
        SDL_RenderPresent(renderer);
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
        if (!audio) return;
        const std::uint32_t bytes_per_second = audio_rate * 4;
        const auto target = static_cast<std::uint32_t>(queue_target_seconds * bytes_per_second) & ~3u;
        const std::uint32_t queued = SDL_GetQueuedAudioSize(audio);
        if (queued == 0) {
            // Drained (start-up or a stall): prime it back to its depth with silence rather
            // than letting every push underrun again.
            static const std::array<std::int16_t, 4096> silence{};
            std::uint32_t fill = target;
            while (fill > 0) {
                const std::uint32_t n = std::min<std::uint32_t>(fill, sizeof silence);
                SDL_QueueAudio(audio, silence.data(), n);
                fill -= n;
            }
        } else if (queued > 4 * target) {
            SDL_ClearQueuedAudio(audio);  // far behind the picture: catch up
        }
        SDL_QueueAudio(audio, samples.data(), static_cast<std::uint32_t>(samples.size_bytes()));
    }
};

// What the machine's thread and the window's thread hand each other.
struct Mailbox {
    std::mutex lock;
    std::array<std::uint8_t, 64000> pixels{};
    std::array<std::uint8_t, 768> dac{};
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

// The window thread's handling of one event.
void handle_event(const SDL_Event& e, Window& w, Mailbox& box)
{
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // The first close presses Esc and holds it; a second one quits at once.
        if (++w.closes > 1) box.stop_status = 0;
        std::lock_guard guard(box.lock);
        box.keys.push_back(esc_make);
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode key = e.key.keysym.sym;
        if (down && (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            if (w.window) w.toggle_fullscreen();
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
                screen_rgb(box.pixels.data(), box.dac.data(), w.rgb);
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
        w.present();
    }
    machine_thread.join();
    return box.status;
}
