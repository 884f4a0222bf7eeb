#include "host/window/window_side.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/record/screenshot.h"
#include "host/session/console.h"
#include "host/session/screen_rgb.h"
#include "host/session/show_parts.h"
#include "host/window/scancodes.h"
#include "host/window/timeline_overlay.h"

namespace {

constexpr int esc_make = 0x01;
constexpr std::int64_t frames_per_second = 70;  // 70.086: a seek of 10 s is 701 retraces
constexpr std::int64_t seek_long = 701, seek_short = frames_per_second;
constexpr auto timeline_shown_for = std::chrono::seconds(3);
constexpr auto timeline_fade = std::chrono::milliseconds(500);
constexpr auto volume_shown_for = std::chrono::seconds(2);

// F12: the picture last presented, as a 1600 x 1200 PNG in the current folder: the
// emulated screen only, never the timeline. The shown copy belongs to the window thread,
// which is the one handling events.
void save_shown_screen(const Mailbox& box)
{
    ScreenRgb rgb;
    screen_rgb(box.shown_pixels(), box.shown_dac(), rgb);
    const std::string name = save_screenshot(rgb);
    if (name.empty()) host_line("could not save a screenshot in the current folder");
    else std::printf("vompa: saved the screen as %s\n", name.c_str());
    std::fflush(stdout);
}

}  // namespace

// Seeks other than to the start are kept within the show's length: they need the map.
void WindowSide::seek_to(std::int64_t frame)
{
    if (frame == 0) {
        control.seek_to(0);
        stats.note_event("restart");
        return;
    }
    with_part_map([this, frame] {
        control.seek_to(clamp_frame(frame));
        stats.note_event("seek");
    });
}

// From the retrace shown, or from where the seeks pressed before it go.
void WindowSide::seek_by(std::int64_t frames)
{
    with_part_map([this, frames] {
        control.seek_by(frames, map.last_seekable());
        stats.note_event("seek");
    });
}

// Page Up / Page Down: the start of the part before or after the one shown as the key
// is pressed.
void WindowSide::seek_part(int direction)
{
    with_part_map([this, direction, frame = box.frame()] { seek_part_from(frame, direction); });
}

void WindowSide::seek_part_from(std::int64_t frame, int direction)
{
    const std::vector<std::int64_t>& part_starts = map.part_starts();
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
    stats.note_event("seek");
}

// The timeline marks the parts along the show's length: it waits for the map.
void WindowSide::show_timeline()
{
    with_part_map([this] {
        timeline_on = true;
        last_input = Clock::now();
    });
}

// Tab held: four times real time, the sound muted.
void WindowSide::fast_changed(bool fast)
{
    control.set_fast(fast);
    audio.set_fast(fast);
    const std::int64_t frame = box.frame();
    if (fast) {
        fast_from = frame;
        fast_since = Clock::now();
    } else if (options.stats) {
        host_line("fast from retrace %lld to %lld in %.3f s", static_cast<long long>(fast_from),
                  static_cast<long long>(frame), std::chrono::duration<double>(Clock::now() - fast_since).count());
    }
}

void WindowSide::change_volume(int step)
{
    volume = std::clamp(volume + step, 0, 100);
    muted = false;
    audio.set_muted(false);
    audio.set_volume(volume);
    volume_changed = Clock::now();
    volume_shown = true;
}

void WindowSide::handle(const SDL_Event& e)
{
    CloseRequests::Action close = CloseRequests::Action::none;
    if (e.type == SDL_QUIT) close = closes.quit_asked();
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close = closes.window_closed();
    switch (close) {
    case CloseRequests::Action::none: break;
    case CloseRequests::Action::press_esc:
        // The first close ends the show as Esc does, paused or not.
        if (control.paused()) control.toggle_pause();
        box.press_key(esc_make);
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
        const auto frame = timeline_frame_at(timeline_bar(w, h), e.button.x, e.button.y, map.last_frame());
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
    box.press_key(down ? code : static_cast<std::uint8_t>(code | 0x80));
}

bool WindowSide::is_host_key(SDL_Keycode key)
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
bool WindowSide::handle_host_key(const SDL_Keysym& k, bool shift)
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
        if (!control.paused()) stats.note_event("pause");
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
std::string WindowSide::title()
{
    std::string t = "vompa";
    const std::int64_t frame = box.frame();
    if (const auto part = part_at(map.mapped() ? map.part_starts() : box.parts_seen(), frame))
        t += std::string(" - ") + std::string(show_part_names[*part]);
    if (control.seeking()) t += " - seeking";
    if (control.paused()) t += " - paused";
    if (control.fast()) t += " - fast";
    if (volume_shown && Clock::now() - volume_changed < volume_shown_for)
        t += muted ? " - muted" : " - volume " + std::to_string(volume) + "%";
    else if (muted) t += " - muted";
    return t;
}

double WindowSide::timeline_opacity() const
{
    if (!timeline_on) return 0;
    const auto idle = Clock::now() - last_input;
    if (idle < timeline_shown_for) return 1;
    const double fading = std::chrono::duration<double>(idle - timeline_shown_for) / timeline_fade;
    return std::max(0.0, 1 - fading);
}
