// The window thread's side beyond the window itself: the user's input (the keys of the key
// table, the pointer on the timeline and the picture, closes), the seeks and their part
// map, scrubbing with the previews, the help, recording, the volume, and what the title
// and the timeline show.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/record/window_recording.h"
#include "host/session/options.h"
#include "host/session/show_control.h"
#include "host/window/key_binding.h"
#include "host/window/mailbox.h"
#include "host/window/present_stats.h"
#include "host/window/scrub_stats.h"
#include "host/window/timeline_overlay.h"
#include "host/window/timeline_visibility.h"
#include "host/window/video_window.h"
#include "host/window/window_audio.h"
#include "host/window/window_close.h"
#include "host/window/window_part_map.h"

class WindowSide {
public:
    WindowSide(const HostOptions& o, Mailbox& b, ShowControl& c, WindowAudio& a, VideoWindow& w, PresentStats& s)
        : options(o), box(b), control(c), audio(a), window(w), stats(s), map(o, b, c)
    {
    }

    void handle(const SDL_Event& e);
    // Takes the part map once it is there (a redraw then), and says when a recording is done.
    void take_map()
    {
        if (map.take()) redraw = true;
        poll_recording(false);
    }
    // "vompa - prism", with "paused", "recording" and, for a moment after a change, the volume.
    std::string title();
    double timeline_opacity() const { return map.mapped() ? visibility.opacity(Clock::now()) : 0; }
    bool help_shown() const { return help_on; }
    // While a drag along the timeline shows a preview: its screen (else nothing).
    const std::uint8_t* preview_pixels() const { return preview_shown ? preview_pixels_.data() : nullptr; }
    const std::uint8_t* preview_dac() const { return preview_dac_.data(); }
    // The retrace under the pointer on the bar, for the timeline.
    std::optional<std::int64_t> hovered() const { return hovered_; }
    // The picture of a preview has just been presented.
    void preview_presented();
    // Each time the loop takes from the mailbox (`fresh`: a new frame came).
    void frame_taken(bool fresh);
    // The show is over: a recording marked is made up to its last retrace and waited for;
    // the drags' figures are told (--stats).
    void finish(std::int64_t last_frame);

    const HostOptions& options;
    Mailbox& box;
    ShowControl& control;
    WindowAudio& audio;
    VideoWindow& window;
    PresentStats& stats;
    WindowPartMap map;
    bool redraw = false;

private:
    using Clock = std::chrono::steady_clock;

    void with_part_map(std::function<void()> action)
    {
        take_map();
        map.with_map(std::move(action));
    }
    std::int64_t clamp_frame(std::int64_t frame) const
    {
        return std::clamp<std::int64_t>(frame, 1, map.last_seekable());
    }
    void seek_to(std::int64_t frame);
    void seek_by(std::int64_t frames);
    void seek_share(int tenths);
    void seek_part(int direction);
    void seek_part_from(std::int64_t frame, int direction);
    void fast_changed(bool fast);
    void change_volume(int step);
    void toggle_mute();
    void end_show();
    void toggle_recording();
    void poll_recording(bool wait);
    void pointer_moved(int x, int y, Uint32 timestamp);
    void button_down(const SDL_MouseButtonEvent& b);
    void button_up(const SDL_MouseButtonEvent& b);
    void scrub_to(int x, Uint32 timestamp);
    TimelineBar bar() const;
    bool handle_key(const SDL_KeyboardEvent& k);
    void act(const KeyPress& press, const SDL_Keysym& k);

    CloseRequests closes;
    TimelineVisibility visibility;
    bool help_on = false;
    int volume = 100;
    bool muted = false;
    Clock::time_point volume_changed{};
    bool volume_shown = false;
    std::int64_t fast_from = 0;
    Clock::time_point fast_since{};
    bool esc_swallowed = false;  // the Esc that left full screen: its release stays here too

    // Scrubbing: the button held on the bar, the preview shown, the pointer moves waiting
    // for their picture.
    bool scrubbing = false;
    bool muted_for_scrub = false;
    std::optional<std::int64_t> hovered_;
    std::optional<SDL_Point> pointer_at_;  // where the pointer was last seen on the window
    std::optional<std::int64_t> preview_frame_;
    bool preview_shown = false;
    std::array<std::uint8_t, PreviewStore::pixel_bytes> preview_pixels_{};
    std::array<std::uint8_t, PreviewStore::dac_bytes> preview_dac_{};
    std::optional<Uint32> move_waiting_;  // the SDL time of the first move not yet shown
    ScrubStats scrub_stats;

    WindowRecording recording;
};
