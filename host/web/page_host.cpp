// The browser page's host. The machine runs in real time on the page's main thread; each
// idle wait of the show returns control to the page (through Asyncify) until the page's
// timer for the wait's deadline wakes it, so the show's code stays as it is. At every
// retrace the screen goes to the page as RGBA and the card's output, paced to the page's
// audio clock, to its audio worklet; the page picks the picture to show at each display
// frame (page/page.js). The page's keys arrive as set-1 scan codes.
//
// A seek (ShowControl) ends the run at its next retrace and runs the show again from its
// start in virtual time to the retrace asked for, then on in real time, as the window
// does. The page pauses by not waking the machine; fast-forward moves the wall clock on.
//
// In the page's worker (page/worker.js) the same program checks the show's files and
// maps the parts and the preview pictures of the seek bar, in virtual time.
#include "host/web/page_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/session/audio_pacer.h"
#include "host/session/calm_view.h"
#include "host/session/machine_view.h"
#include "host/session/part_map.h"
#include "host/session/screen_rgb.h"
#include "host/session/session.h"
#include "host/session/show_control.h"
#include "host/session/show_length.h"
#include "host/session/show_time.h"
#include "host/session/start_moment.h"
#include "pc/firmware/firmware.h"
#include "support/dac_colour.h"

namespace {

// The worklet's queue, kept deeper than the window's: the page's timers are late by a few
// milliseconds now and then, and the picture is delayed to match whatever the depth is.
constexpr double queue_target_seconds = 0.050;

// The page's side, in page/page.js (Module.vompaPage).
// (The bodies are JavaScript: the C++ formatter leaves them alone.)
// clang-format off
EM_JS(int, page_is_there, (), { return Module.vompaPage ? 1 : 0; });
EM_JS(void, page_wait_until, (double deadline_ms), {
    return Asyncify.handleSleep(function(wake_up) { Module.vompaPage.waitUntil(deadline_ms, wake_up); });
});
EM_JS(void, page_frame, (double retrace, const std::uint32_t* rgba), {
    Module.vompaPage.frame(retrace, HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
});
EM_JS(void, page_console, (const char* text, int length), {
    Module.vompaPage.console(UTF8ToString(text, length));
});
// The device's rate, or 0 when the page has no sound.
EM_JS(double, page_audio_open, (), { return Module.vompaPage.audioOpen(); });
EM_JS(double, page_audio_queued, (), { return Module.vompaPage.audioQueued(); });
EM_JS(void, page_audio_drop, (), { Module.vompaPage.audioDrop(); });
EM_JS(void, page_audio_push, (const std::int16_t* samples, int frames), {
    Module.vompaPage.audioPush(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2));
});
// A seek begins (the ring and the queue go) and has arrived at its retrace.
EM_JS(void, page_seek_begun, (double retrace), { Module.vompaPage.seekBegun(retrace); });
EM_JS(void, page_seek_landed, (double retrace), { Module.vompaPage.seekLanded(retrace); });
// The worker's side (page/worker.js): the part map, then a picture for the seek bar.
EM_JS(void, worker_map, (const double* starts, int count, double hold, double last, int ended, int with_card), {
    Module.vompaWorker.map(Array.from(HEAPF64.subarray(starts >> 3, (starts >> 3) + count)), hold, last, !!ended, !!with_card);
});
EM_JS(void, worker_preview, (double retrace, const std::uint8_t* pixels, const std::uint8_t* rgb_palette), {
    Module.vompaWorker.preview(retrace, HEAPU8.slice(pixels, pixels + 64000), HEAPU8.slice(rgb_palette, rgb_palette + 768));
});
EM_JS(void, worker_checked, (int status, const char* text, int length), {
    Module.vompaWorker.checked(status, UTF8ToString(text, length));
});
// clang-format on

// A run ended to run the show again to another retrace (never a process's status).
constexpr int restart_status = -1;

const std::int64_t frame_ns = std::llround((retrace_seconds(2) - retrace_seconds(1)) * 1e9);

ShowControl control;
std::int64_t first_start = 0;
bool fast = false;

// The machine's wall clock: the page's time as it stood when the page last woke the
// machine. A browser gives that time in coarse steps (0.1 ms, coarser than the 64 us
// vertical retrace that the frame timer's handler waits for) and wakes the machine a few
// milliseconds late; read afresh at every access, it would carry a waiting loop past such
// a state in one step. Held still while the machine runs, it lets the machine's time move
// only with its accesses and from one event to the next, as the slack allows; the wall
// clock catches up at each wake.
std::int64_t woken_ns = 0;

std::int64_t page_time_ns() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }
std::int64_t wall_clock_ns() { return woken_ns; }

// An idle wait: back to the page until its time has reached the deadline.
void wait_in_page(std::int64_t deadline_ns)
{
    while (woken_ns < deadline_ns) {
        page_wait_until(static_cast<double>(deadline_ns) / 1e6);
        woken_ns = page_time_ns();
    }
}

std::array<std::uint32_t, 320 * 200> rgba;
// The calm view (--calm, the page's key C): every retrace in mode 13h goes through the blend.
bool calm_on = false;
std::optional<CalmView> calm;
ScreenRgb exact_rgb, calm_rgb;
std::optional<AudioPacer> pacer;
bool worker_without_card = false;
bool audio_tried = false;

// The page shows the screen in mode 13h only (the console before and after is its own).
void send_frame(std::int64_t retrace)
{
    const ScreenView vga = current_screen();
    if (vga.mode != 0x13) return;
    if (calm_on) {
        if (!calm) calm.emplace();
        current_screen_rgb(exact_rgb);
        calm->present(exact_rgb, calm_rgb);
        for (std::size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = 0xFF000000u | calm_rgb[i * 3] | static_cast<std::uint32_t>(calm_rgb[i * 3 + 1]) << 8 |
                      static_cast<std::uint32_t>(calm_rgb[i * 3 + 2]) << 16;
        page_frame(static_cast<double>(retrace), rgba.data());
        return;
    }
    calm.reset();
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = 0xFF000000u | dac_to_8bit(vga.dac[i * 3]) |
                     static_cast<std::uint32_t>(dac_to_8bit(vga.dac[i * 3 + 1])) << 8 |
                     static_cast<std::uint32_t>(dac_to_8bit(vga.dac[i * 3 + 2])) << 16;
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = colours[vga.pixels[i]];
    page_frame(static_cast<double>(retrace), rgba.data());
}

void send_audio(std::span<const std::int16_t> samples)
{
    if (fast) return;  // silent, as the window's fast-forward
    const std::optional<std::uint32_t> card_rate = card_rate_hz();
    if (!audio_tried && card_rate) {
        audio_tried = true;
        const double device_rate = page_audio_open();
        if (device_rate > 0)
            pacer.emplace(static_cast<std::uint32_t>(device_rate), queue_target_seconds, device_rate / *card_rate);
    }
    if (!pacer) return;
    const PacedAudio paced = pacer->pace(samples, static_cast<std::uint32_t>(page_audio_queued()));
    if (paced.clear_queue) page_audio_drop();
    if (paced.samples.empty()) return;
    page_audio_push(paced.samples.data(), static_cast<int>(paced.samples.size() / 2));
}

}  // namespace

// Called by the page between two of the machine's runs.
extern "C" {

// A key pressed (a make code) or released (the code with bit 7 set).
EMSCRIPTEN_KEEPALIVE void vompa_key(int scan_code) { press_key(static_cast<std::uint8_t>(scan_code)); }

// After a pause: the wall clock moved on without the machine; move its origin with it.
EMSCRIPTEN_KEEPALIVE void vompa_paused_for(double milliseconds)
{
    wall_clock_paused_for(static_cast<std::int64_t>(milliseconds * 1e6));
}

// The worker's runs without the sound card (the page's ?silent).
EMSCRIPTEN_KEEPALIVE void vompa_without_card() { worker_without_card = true; }

// The calm view on (1) or off (0).
EMSCRIPTEN_KEEPALIVE void vompa_set_calm(int on) { calm_on = on != 0; }

// Before the program starts: the retrace its first run starts at (0: the show's start).
EMSCRIPTEN_KEEPALIVE void vompa_start_at(double retrace) { first_start = static_cast<std::int64_t>(retrace); }

// To retrace `retrace` (0: the show's start, as the program starts it), at the next retrace.
EMSCRIPTEN_KEEPALIVE void vompa_seek(double retrace) { control.seek_to(static_cast<std::int64_t>(retrace)); }

// Four times real time, silent, while `on`.
EMSCRIPTEN_KEEPALIVE void vompa_set_fast(int on)
{
    fast = on != 0;
    if (!fast && pacer) pacer->restart();
}

// The show's clock, as --start-at and --list-parts count it.
EMSCRIPTEN_KEEPALIVE double vompa_retrace_seconds(double retrace)
{
    return retrace_seconds(static_cast<std::int64_t>(retrace));
}
EMSCRIPTEN_KEEPALIVE double vompa_retrace_at_seconds(double seconds)
{
    return static_cast<double>(retrace_at_seconds(seconds));
}
EMSCRIPTEN_KEEPALIVE double vompa_last_retrace_with_card() { return static_cast<double>(show_last_retrace_with_card); }

// A moment as --start-at takes it: its retrace (> 0), a part as -(its index + 1), or 0
// when it names none.
EMSCRIPTEN_KEEPALIVE double vompa_parse_moment(const char* when)
{
    std::string error;
    const auto request = parse_start_at(when, error);
    if (!request) return 0;
    if (request->part) return -static_cast<double>(*request->part + 1);
    return static_cast<double>(request->frame);
}

// The worker's run up to the show's first picture: whether its files load. Reports the
// status and the console text (the show's own message when one does not).
EMSCRIPTEN_KEEPALIVE void vompa_check_files()
{
    std::string text;
    auto console = pc::set_console_output([&text](std::string_view t) { text += t; });
    HostOptions options;
    options.headless = true;
    options.no_card = worker_without_card;
    HostHooks hooks;
    hooks.quiet = true;
    hooks.on_retrace = [](std::int64_t) {
        if (show_under_way()) throw HostStop{0};
    };
    const int status = run_session(options, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
    worker_checked(status, text.data(), static_cast<int>(text.size()));
}

// The worker's map of the show: where each part begins, then the picture at every
// `every`-th retrace of the show in graphics (to its end, or to the hold without the card).
EMSCRIPTEN_KEEPALIVE void vompa_map_show(int every)
{
    HostOptions options;
    options.headless = true;
    options.no_card = worker_without_card;
    const PartMap map = map_show_parts(options);
    std::vector<double> starts(map.starts.begin(), map.starts.end());
    worker_map(starts.data(), static_cast<int>(starts.size()), static_cast<double>(map.hold_frame),
               static_cast<double>(map.last_frame), map.ended ? 1 : 0, map.with_card ? 1 : 0);
    const std::int64_t last = map.hold_frame ? map.hold_frame : map.last_frame;
    HostHooks hooks;
    hooks.quiet = true;
    hooks.on_retrace = [every, last](std::int64_t frame) {
        if (frame > last) throw HostStop{0};
        if (frame % every != 0 || !show_under_way()) return;
        const ScreenView vga = current_screen();
        std::array<std::uint8_t, 768> palette;
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dac_to_8bit(vga.dac[i]);
        worker_preview(static_cast<double>(frame), vga.pixels.data(), palette.data());
    };
    auto console = pc::set_console_output([](std::string_view) {});
    run_session(options, pc::TimeMode::virtual_time, hooks);
    pc::set_console_output(std::move(console));
}

}  // extern "C"

int run_page(const HostOptions& options)
{
    if (!page_is_there()) {
        std::fprintf(stderr, "vompa: without --headless this build runs only in its web page\n");
        return 2;
    }
    pc::set_console_output([](std::string_view text) { page_console(text.data(), static_cast<int>(text.size())); });
    calm_on = options.calm;
    std::int64_t start = first_start;
    std::int64_t restart_at = 0;
    for (bool first = true;; first = false) {
        // The show's console text belongs to its first run only.
        if (!first) pc::set_console_output([](std::string_view) {});
        if (!first || start > 0) {
            control.seek_started(start);
            page_seek_begun(static_cast<double>(start));
            if (pacer) pacer->restart();
        }
        HostHooks hooks;
        hooks.quiet = !first;
        hooks.start_frame = start;
        hooks.on_start = [](std::int64_t frame) {
            // The run to here took the page's time: the real-time run begins now.
            woken_ns = page_time_ns();
            wall_clock_from_now();
            page_seek_landed(static_cast<double>(frame));
        };
        hooks.on_retrace = [&restart_at](std::int64_t frame) {
            send_frame(frame);
            const ShowControl::Answer answer = control.at_retrace(frame, true);
            if (answer.restart_at) {
                restart_at = *answer.restart_at;
                throw HostStop{restart_status};
            }
            // Fast: the wall clock's origin moves back three quarters of a frame at every
            // retrace, so a frame takes a quarter of its time and the machine still
            // returns to the page at its waits (where the page presents).
            if (fast) wall_clock_paused_for(-frame_ns * 3 / 4);
        };
        hooks.on_audio = send_audio;
        woken_ns = page_time_ns();
        const int status =
            run_session(options, pc::TimeMode::real_time, hooks, pc::WallClock{wall_clock_ns, wait_in_page});
        if (status != restart_status) return status;
        start = restart_at;
    }
}
