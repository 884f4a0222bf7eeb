// The window thread's side beyond the window itself: the user's input (keys for the show,
// the host's own keys, clicks on the timeline, closes), the seeks and their part map, the
// volume, and what the title and the timeline show.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "host/session/options.h"
#include "host/session/show_control.h"
#include "host/window/mailbox.h"
#include "host/window/present_stats.h"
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
    // Takes the part map once it is there (a redraw then).
    void take_map()
    {
        if (map.take()) redraw = true;
    }
    // "vompa - prism", with "paused" and, for a moment after a change, the volume.
    std::string title();
    double timeline_opacity() const;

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
    void seek_part(int direction);
    void seek_part_from(std::int64_t frame, int direction);
    void show_timeline();
    void fast_changed(bool fast);
    void change_volume(int step);
    static bool is_host_key(SDL_Keycode key);
    bool handle_host_key(const SDL_Keysym& k, bool shift);

    CloseRequests closes;
    bool timeline_on = false;
    Clock::time_point last_input{};
    int volume = 100;
    bool muted = false;
    Clock::time_point volume_changed{};
    bool volume_shown = false;
    std::int64_t fast_from = 0;
    Clock::time_point fast_since{};
};
