// The window's timeline: a panel along the bottom of the window with the show's parts as
// named segments, the present moment, the time as m:ss / m:ss, the song's position and row
// and, with --stats, the presented frame rate. Drawn by the host over the finished picture
// at the window's resolution, so that the emulated screen (screenshots, the trace,
// recordings) never holds it. Its text is at least 1/40 of the window's height, on a panel
// dark enough for 4.5:1 over a white picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct TimelineView {
    std::span<const std::int64_t> part_starts;  // the first retrace of each part (show_part_names)
    std::int64_t last_frame = 1;                // where the bar ends
    std::int64_t frame = 0;                     // the retrace shown
    unsigned song_position = 0, song_row = 0;
    std::optional<double> presented_fps;  // shown only when given (--stats)
    std::optional<std::int64_t> hovered;  // the retrace under the pointer, when it is on the bar
    bool paused = false;
};

// Where the bar lies in a window of the given size: text and track scale with it.
struct TimelineBar {
    int scale = 1;       // the track's unit
    int text_scale = 1;  // pixels per font pixel
    int panel_top = 0;   // the panel runs from here to the window's bottom
    int status_y = 0;    // the line of the part, time and song
    int names_y = 0;     // the line of the parts' names, over their segments
    int track_left = 0, track_right = 0, track_top = 0, track_bottom = 0;
};
TimelineBar timeline_bar(int width, int height);

// The panel's colours: its darkening of the picture, the text's and the dimmer text's.
inline constexpr double timeline_panel_alpha = 0.75;
inline constexpr std::uint32_t timeline_text = 0xFFFFFF, timeline_dim_text = 0xCCCCCC;

// Draws the bar into XRGB pixels (`pitch` pixels a row), `opacity` 0..1 as it fades.
void draw_timeline(std::span<std::uint32_t> pixels, int width, int height, int pitch, const TimelineView& view,
                   double opacity);

// The retrace a press at (x, y) asks for, when it falls on the panel.
std::optional<std::int64_t> timeline_frame_at(const TimelineBar& bar, int x, int y, std::int64_t last_frame);
// The retrace under x along the bar, wherever y is (a drag that leaves the panel).
std::int64_t timeline_frame_along(const TimelineBar& bar, int x, std::int64_t last_frame);

// "m:ss" (whole seconds, rounded down), as players show a moment.
std::string timeline_time(std::int64_t frame);
