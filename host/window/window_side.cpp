#include "host/window/window_side.h"

#include <cstdio>
#include <vector>

#include "host/record/screenshot.h"
#include "host/session/console.h"
#include "host/session/screen_rgb.h"
#include "host/session/show_parts.h"
#include "host/window/scancodes.h"
#include "support/crc32.h"

namespace {

constexpr std::uint8_t esc_make = 0x01, break_bit = 0x80;
constexpr std::int64_t frames_per_second = 70;  // 70.086: a seek of 10 s is 701 retraces
constexpr std::int64_t seek_long = 701, seek_short = frames_per_second, seek_minute = 4205;
constexpr auto volume_shown_for = std::chrono::seconds(2);

// S, F12: the picture last presented, as a 1600 x 1200 PNG in the current folder: the
// emulated screen only, never the timeline or the help. The shown copy belongs to the
// window thread, which is the one handling events.
void save_shown_screen(const Mailbox& box)
{
    ScreenRgb rgb;
    screen_rgb(box.shown_pixels(), box.shown_dac(), rgb);
    const std::string name = save_screenshot(rgb);
    if (name.empty()) host_line("could not save a screenshot in the current folder");
    else std::printf("vompa: saved the screen as %s\n", name.c_str());
    std::fflush(stdout);
}

// Keys that act again while held (the system's key repeat); the others act once a press.
bool repeats(KeyAction a)
{
    return a == KeyAction::seek_10s || a == KeyAction::seek_minute || a == KeyAction::step || a == KeyAction::volume;
}

}  // namespace

TimelineBar WindowSide::bar() const
{
    int w = 0, h = 0;
    window.size(w, h);
    return timeline_bar(w, h);
}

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

// The digits: 0 % to 90 % of the show's length.
void WindowSide::seek_share(int tenths)
{
    with_part_map([this, tenths] {
        control.seek_to(clamp_frame(std::max<std::int64_t>(1, map.last_frame() * tenths / 10)));
        stats.note_event("seek");
    });
}

// Page Up / Page Down: from the part the show is in, or going to when a seek runs (so
// that presses in a row go on part by part).
void WindowSide::seek_part(int direction)
{
    with_part_map([this, direction] { seek_part_from(control.target(), direction); });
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
        // Back to the start of the part shown, or to the one before in its first 2 s, as
        // players treat "previous".
        const bool just_begun = frame - part_starts[*current] < 2 * frames_per_second;
        target = just_begun ? (*current > 0 ? part_starts[*current - 1] : 1) : part_starts[*current];
    }
    control.seek_to(clamp_frame(target));
    stats.note_event("seek");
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

void WindowSide::toggle_mute()
{
    muted = !muted;
    audio.set_muted(muted || muted_for_scrub);
    volume_changed = Clock::now();
    volume_shown = true;
}

// Esc's press or Q: the show ends as Esc ends it, paused or not.
void WindowSide::end_show()
{
    if (control.paused()) control.toggle_pause();
    box.press_key(esc_make);
}

void WindowSide::toggle_recording()
{
    if (!recording.marking()) {
        if (recording.writing()) {
            host_line("the recording before is still being written: R again once it is done");
            return;
        }
        recording.begin(box.frame());
        std::printf("vompa: recording from retrace %lld (R again to stop)\n", static_cast<long long>(box.frame()));
        std::fflush(stdout);
        return;
    }
    std::string error;
    // The recording shows what the window does: the calm view when it is on.
    HostOptions shown = options;
    shown.calm = box.calm_on();
    if (!recording.end(box.frame(), shown, output_folder(), WindowRecording::own_program(), error))
        host_line("%s", error.c_str());
}

void WindowSide::poll_recording(bool wait)
{
    const std::optional<std::string> said = recording.poll(wait);
    if (!said) return;
    std::printf("vompa: %s\n", said->c_str());
    std::fflush(stdout);
}

void WindowSide::finish(std::int64_t last_frame)
{
    if (recording.marking()) {
        std::string error;
        if (!recording.end(last_frame, options, output_folder(), WindowRecording::own_program(), error))
            host_line("%s", error.c_str());
    }
    if (recording.writing()) {
        std::printf("vompa: finishing the recording...\n");
        std::fflush(stdout);
    }
    poll_recording(true);
    if (options.stats && scrub_stats.moves())
        host_line("scrubbed: %zu pointer moves in %d drags over %.2f s; the picture followed %.1f ms after a move "
                  "at the median, %.1f ms at worst; the processor %.0f %% of one core",
                  scrub_stats.moves(), scrub_stats.drags(), scrub_stats.seconds(), scrub_stats.median(),
                  scrub_stats.worst(), 100 * scrub_stats.processor_share());
}

void WindowSide::pointer_moved(int x, int y, Uint32 timestamp)
{
    // The window system tells where the pointer is when it comes over the window (or the
    // window opens under it): only a move from there is the viewer's.
    const SDL_Point at{x, y};
    const bool moved = pointer_at_ && (pointer_at_->x != x || pointer_at_->y != y);
    pointer_at_ = at;
    if (!moved && !scrubbing) return;
    const TimelineBar b = bar();
    const bool over_bar = y >= b.panel_top;
    visibility.pointer_moved(Clock::now(), over_bar);
    // The timeline marks the parts along the show's length: it waits for the map.
    if (!map.mapped()) with_part_map([] {});
    hovered_.reset();
    if (map.mapped() && (over_bar || scrubbing)) hovered_ = timeline_frame_along(b, x, map.last_frame());
    if (scrubbing) scrub_to(x, timestamp);
    redraw = true;
}

// A press on the timeline, shown or not, seeks there at once and holds it for a drag; a
// double click on the picture switches full screen.
void WindowSide::button_down(const SDL_MouseButtonEvent& b)
{
    const TimelineBar geometry = bar();
    visibility.pointer_moved(Clock::now(), b.y >= geometry.panel_top);
    redraw = true;
    if (b.y < geometry.panel_top) {
        if (b.clicks == 2 && window.is_open()) window.toggle_fullscreen();
        return;
    }
    const int x = b.x;
    const Uint32 timestamp = b.timestamp;
    with_part_map([this, x, timestamp] {
        seek_to(timeline_frame_along(bar(), x, map.last_frame()));
        if (!(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) return;  // let go before the map came
        scrubbing = true;
        visibility.set_dragging(true);
        scrub_stats.drag_began();
        // The sound waits for the release, which seeks again.
        muted_for_scrub = true;
        audio.set_muted(true);
        scrub_to(x, timestamp);
    });
}

void WindowSide::button_up(const SDL_MouseButtonEvent& b)
{
    if (!scrubbing) return;
    scrubbing = false;
    visibility.set_dragging(false);
    scrub_stats.drag_ended();
    muted_for_scrub = false;
    audio.set_muted(muted);
    // Exactly where the pointer is; the preview stays until the seek has landed.
    seek_to(timeline_frame_along(bar(), b.x, map.last_frame()));
    redraw = true;
}

void WindowSide::scrub_to(int x, Uint32 timestamp)
{
    const std::int64_t frame = timeline_frame_along(bar(), x, map.last_frame());
    hovered_ = frame;
    if (!move_waiting_) move_waiting_ = timestamp;
    redraw = true;
    const PreviewStore* previews = map.previews();
    if (!previews) return;  // not made yet: the picture of the press's seek shows
    const std::optional<std::int64_t> nearest = previews->nearest(frame);
    if (!nearest || nearest == preview_frame_) return;
    if (previews->picture(*nearest, preview_pixels_, preview_dac_)) {
        preview_frame_ = nearest;
        preview_shown = true;
    }
}

void WindowSide::preview_presented()
{
    if (!move_waiting_) return;
    const double ms = static_cast<double>(SDL_GetTicks() - *move_waiting_);
    move_waiting_.reset();
    if (!preview_shown || !preview_frame_) return;
    scrub_stats.followed(ms);
    if (options.stats)
        host_line(
            "scrub: the preview of retrace %lld (pixels %08x, palette %08x) shown %.0f ms after the pointer moved",
            static_cast<long long>(*preview_frame_), crc32(preview_pixels_), crc32(preview_dac_), ms);
}

void WindowSide::frame_taken(bool fresh)
{
    // After the release, the show's own picture takes over once the seek has landed.
    if (fresh && preview_shown && !scrubbing && !control.seeking()) {
        preview_shown = false;
        preview_frame_.reset();
    }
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
        end_show();
        return;
    case CloseRequests::Action::quit:
        box.stop_status = 0;
        control.release();
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        window.picture_lost();  // shown, exposed, resized, moved: the surface may hold nothing
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
            visibility.pointer_left();
            hovered_.reset();
            pointer_at_.reset();
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) redraw = true;
        return;
    }
    switch (e.type) {
    case SDL_MOUSEMOTION: pointer_moved(e.motion.x, e.motion.y, e.motion.timestamp); return;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) button_down(e.button);
        return;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) button_up(e.button);
        return;
    case SDL_MOUSEWHEEL: {
        // A notch up: 10 s on, down: 10 s back.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches != 0) seek_by(notches * seek_long);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!handle_key(e.key)) {
            // The show's own keys, as the PC keyboard's scan codes.
            const std::uint8_t code = set1_scan_code(e.key.keysym.scancode);
            if (code && !e.key.repeat)
                box.press_key(e.type == SDL_KEYDOWN ? code : static_cast<std::uint8_t>(code | break_bit));
        }
        return;
    default: return;
    }
}

// The keys of the key table; false for the ones the show takes.
bool WindowSide::handle_key(const SDL_KeyboardEvent& k)
{
    const bool down = k.type == SDL_KEYDOWN;
    const Uint16 mod = k.keysym.mod;
    const std::optional<KeyPress> press =
        key_press(SDL_GetKeyName(k.keysym.sym),
                  {.shift = (mod & KMOD_SHIFT) != 0, .alt = (mod & KMOD_ALT) != 0, .ctrl = (mod & KMOD_CTRL) != 0});
    if (!press) return false;
    if (press->action == KeyAction::fast) {
        if (down != control.fast()) fast_changed(down);
        return true;
    }
    if (press->action == KeyAction::end_show) {
        const bool esc = press->index == 0;
        if (!down) {
            // Esc's release goes to the show after its press; not after the one that left
            // full screen.
            if (esc && !std::exchange(esc_swallowed, false)) box.press_key(esc_make | break_bit);
            return true;
        }
        if (k.repeat) return true;
        if (esc && window.is_fullscreen()) {
            window.toggle_fullscreen();
            esc_swallowed = true;
            redraw = true;
            return true;
        }
        end_show();
        if (!esc) box.press_key(esc_make | break_bit);
        return true;
    }
    if (!down || (k.repeat && !repeats(press->action))) return true;
    act(*press, k.keysym);
    redraw = true;
    return true;
}

void WindowSide::act(const KeyPress& press, const SDL_Keysym& k)
{
    const bool shift = (k.mod & KMOD_SHIFT) != 0;
    const bool first = press.index == 0;  // of a pair: back, down, on (steps), up (volume)
    switch (press.action) {
    case KeyAction::pause:
        control.toggle_pause();
        if (!control.paused()) stats.note_event("pause");
        break;
    case KeyAction::step: control.step(first ? 1 : -1); break;
    case KeyAction::seek_10s: seek_by((first ? -1 : 1) * (shift ? seek_short : seek_long)); break;
    case KeyAction::seek_minute: seek_by((first ? -1 : 1) * seek_minute); break;
    case KeyAction::seek_share: seek_share(press.index); break;
    case KeyAction::seek_part: seek_part(first ? -1 : 1); break;
    case KeyAction::restart: seek_to(0); break;
    case KeyAction::timeline: with_part_map([this] { visibility.toggle_pinned(Clock::now()); }); break;
    case KeyAction::mute: toggle_mute(); break;
    case KeyAction::volume: change_volume(first ? 10 : -10); break;
    case KeyAction::full_screen:
        if (window.is_open()) window.toggle_fullscreen();
        break;
    case KeyAction::calm:
        box.set_calm(!box.calm_on());
        host_line("%s", box.calm_on() ? "the calm view: the flicker blended away" : "the exact view");
        break;
    case KeyAction::screenshot: save_shown_screen(box); break;
    case KeyAction::record: toggle_recording(); break;
    case KeyAction::help: help_on = !help_on; break;
    case KeyAction::fast:
    case KeyAction::wheel:
    case KeyAction::end_show: break;  // above, or not a key
    }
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
    if (recording.marking()) t += " - recording";
    else if (recording.writing()) t += " - saving the recording";
    if (volume_shown && Clock::now() - volume_changed < volume_shown_for)
        t += muted ? " - muted" : " - volume " + std::to_string(volume) + "%";
    else if (muted) t += " - muted";
    return t;
}
