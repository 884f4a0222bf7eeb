/*
 * Puts the flicker warning on standard error and, as a notice, on a black window that is held
 * until a key, a close or an interrupt answers it. The notice runs its own event loop on the
 * window it has opened, and draws its text through the overlay that present is given. Playing,
 * calm or not, first leaves the marker that keeps the notice away next time; quitting leaves none,
 * so the warning comes back.
 */
#include "host/window/first_run_notice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "host/session/session.h"
#include "host/window/overlay_canvas.h"
#include "host/window/video_window.h"

namespace {

constexpr std::array<std::string_view, 11> notice_lines{
    "warning: flashing lights",
    "",
    "for a few seconds at its start the",
    "intro flickers fast between light",
    "and dark, which may affect viewers",
    "who are sensitive to flashing.",
    "",
    "space, p or enter: play",
    "c: play in the calm view, without",
    "   the flicker",
    "esc: leave",
};

void draw_notice(std::span<std::uint32_t> pixels, int width, int height, int pitch)
{
    // The longest line sizes the whole block, so that all lines share one left edge while the
    // block itself is centred.
    std::size_t widest = 0;
    for (const std::string_view line : notice_lines) widest = std::max(widest, line.size());
    const int line_height = 11;  // font rows and the gap below
    const int by_width = width * 9 / 10 / text_width(std::string(widest, ' '), 1);
    // The text may take nine tenths of the width and eight tenths of the height. Eleven lines of
    // 11 pixels make 121 at scale 1, so a height of 480 allows 384 / 121 = 3; the smaller of the
    // two limits wins, and a tiny window still gets scale 1.
    const int by_height = height * 8 / 10 / (line_height * static_cast<int>(notice_lines.size()));
    const int scale = std::max(1, std::min(by_width, by_height));
    const int block_width = text_width(std::string(widest, ' '), scale);
    const OverlayCanvas canvas{pixels, width, height, pitch};
    const int left = (width - block_width) / 2;
    int y = (height - line_height * scale * static_cast<int>(notice_lines.size())) / 2;
    for (std::size_t i = 0; i < notice_lines.size(); ++i) {
        const std::uint32_t colour = i == 0 ? 0xFFD040 : 0xE0E0E0;
        canvas.text(left, y, notice_lines[i], scale, colour);
        // Empty lines advance too, which makes the gaps between the paragraphs.
        y += line_height * scale;
    }
}

}  // namespace

void say_flash_warning()
{
    std::fputs("vompa: warning: for a few seconds at its start the intro flickers fast between light and dark,\n"
               "which may affect viewers sensitive to flashing lights; --calm (or the key C) blends it away.\n",
               stderr);
}

NoticeAnswer run_first_run_notice(VideoWindow& window, const HostOptions& options)
{
    window.set_title("vompa - a warning before the show");
    // Without a window there is nothing to answer, so the show goes on; no marker is left and the
    // notice stays due.
    if (!window.open(options.window_width, options.window_height, options.fullscreen)) return NoticeAnswer::play;
    const std::array<std::uint8_t, 64000> black_pixels{};
    const std::array<std::uint8_t, 768> black_dac{};
    const WindowOverlay overlay = draw_notice;
    window.present(black_pixels.data(), black_dac.data(), overlay);
    for (;;) {
        if (interrupt_signalled()) return NoticeAnswer::quit;
        SDL_Event e;
        // The wait ends after 100 ms without an event, so that an interrupt is noticed even when
        // no input comes.
        if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
        if (e.type == SDL_QUIT) return NoticeAnswer::quit;
        if (e.type == SDL_WINDOWEVENT) {
            // SDL sends SDL_QUIT for the last window's closing, so this window's own close event
            // is answered as well.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return NoticeAnswer::quit;
            window.picture_lost();
            window.present(black_pixels.data(), black_dac.data(), overlay);
            continue;
        }
        // Repeats of a held key are no answer; it takes a fresh press.
        if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
        switch (e.key.keysym.sym) {
        case SDLK_SPACE:
        case SDLK_p:
        case SDLK_RETURN:
        // The result is ignored: if the marker can't be written the show plays all the same.
        case SDLK_KP_ENTER: mark_notice_seen(); return NoticeAnswer::play;
        case SDLK_c: mark_notice_seen(); return NoticeAnswer::calm;
        case SDLK_ESCAPE:
        case SDLK_q: return NoticeAnswer::quit;
        case SDLK_F11:
            window.toggle_fullscreen();
            window.picture_lost();
            window.present(black_pixels.data(), black_dac.data(), overlay);
            break;
        default: break;
        }
    }
}
