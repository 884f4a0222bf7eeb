// The browser page's host. The machine runs in real time on the page's main thread; each
// idle wait of the show returns control to the page (through Asyncify) until the page's
// timer for the wait's deadline wakes it, so the show's code stays as it is. At every
// retrace the screen goes to the page as RGBA and the card's output, paced to the page's
// audio clock, to its audio worklet; the page picks the picture to show at each display
// frame (page/page.js). The page's keys arrive as set-1 scan codes.
#include "host/web/page_host.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "host/session/audio_pacer.h"
#include "host/session/machine_view.h"
#include "host/session/session.h"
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
// clang-format on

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
std::optional<AudioPacer> pacer;
bool audio_tried = false;

// The page shows the screen in mode 13h only (the console before and after is its own).
void send_frame(std::int64_t retrace)
{
    const ScreenView vga = current_screen();
    if (vga.mode != 0x13) return;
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

}  // extern "C"

int run_page(const HostOptions& options)
{
    if (!page_is_there()) {
        std::fprintf(stderr, "vompa: without --headless this build runs only in its web page\n");
        return 2;
    }
    pc::set_console_output([](std::string_view text) { page_console(text.data(), static_cast<int>(text.size())); });
    HostHooks hooks;
    hooks.on_retrace = send_frame;
    hooks.on_audio = send_audio;
    woken_ns = page_time_ns();
    return run_session(options, pc::TimeMode::real_time, hooks, pc::WallClock{wall_clock_ns, wait_in_page});
}
