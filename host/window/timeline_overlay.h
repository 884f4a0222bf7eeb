// The window's timeline: a thin bar along the bottom of the window with the show's parts
// as segments, the present moment, the song's position and row and the presented frame
// rate. Drawn by the host over the finished picture at the window's resolution, so that
// the emulated screen (screenshots, the trace, recordings) never holds it.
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
    double presented_fps = 0;
    bool paused = false;
};

// Where the bar lies in a window of the given size: text and track scale with it.
struct TimelineBar {
    int scale = 1;       // the track's unit
    int text_scale = 1;  // pixels per font pixel
    int panel_top = 0;   // the panel runs from here to the window's bottom
    int track_left = 0, track_right = 0, track_top = 0, track_bottom = 0;
};
TimelineBar timeline_bar(int width, int height);

// Draws the bar into XRGB pixels (`pitch` pixels a row), `opacity` 0..1 as it fades.
void draw_timeline(std::span<std::uint32_t> pixels, int width, int height, int pitch, const TimelineView& view,
                   double opacity);

// Text in the show's own font (lower case, digits and some signs) at `scale` pixels per
// font pixel, its top left at (x, y); and how wide it is.
void draw_overlay_text(std::span<std::uint32_t> pixels, int width, int height, int pitch, int x, int y,
                       const std::string& text, int scale, std::uint32_t rgb);
int overlay_text_width(const std::string& text, int scale);

// The retrace a click at (x, y) asks for, when it falls on the panel.
std::optional<std::int64_t> timeline_frame_at(const TimelineBar& bar, int x, int y, std::int64_t last_frame);
