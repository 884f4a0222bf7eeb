/*
 * Lays out, draws and hit-tests a bar on which retraces run linearly from left to right. The
 * layout follows from the window's size alone, so drawing and pointer handling agree as long as
 * both use the same size. Painting goes from back to front: the panel, the segments with their
 * names, the hovered mark, the present mark, the status line.
 */
#include "host/window/timeline_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/session/part_map.h"
#include "host/session/show_parts.h"
#include "host/session/show_time.h"
#include "host/window/overlay_canvas.h"

namespace {

// Retrace 1 lies at the track's left end and last_frame at its right; anything outside is held at
// the nearer end. On a track from 6 to 314 with last_frame 1001, retrace 501 is halfway, at 160.
// The inner max avoids dividing by zero when last_frame is 1.
int track_x(const TimelineBar& bar, std::int64_t frame, std::int64_t last_frame)
{
    const double f = std::clamp(
        static_cast<double>(frame - 1) / static_cast<double>(std::max<std::int64_t>(1, last_frame - 1)), 0.0, 1.0);
    return bar.track_left + static_cast<int>(f * (bar.track_right - bar.track_left));
}

}  // namespace

std::string timeline_time(std::int64_t frame)
{
    const auto seconds = static_cast<long long>(retrace_seconds(std::max<std::int64_t>(1, frame)));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

TimelineBar timeline_bar(int width, int height)
{
    TimelineBar bar;
    // At 1280 x 720 the track's unit is min(4, 3) = 3 and the text's is 720 / 320 rounded up, also
    // 3: letters 24 pixels high, where 1/40 of the height is 18.
    bar.scale = std::max(1, std::min(width / 320, height / 240));
    // The font's 8 rows at least 1/40 of the height.
    bar.text_scale = std::max({1, std::min(width / 480, height / 360), (height + 319) / 320});
    const int s = bar.scale, t = bar.text_scale;
    bar.track_left = 6 * s;
    bar.track_right = std::max(bar.track_left + 1, width - 6 * s);
    bar.track_bottom = height - 3 * s;
    bar.track_top = height - 8 * s;
    // Stacked upwards from the track, so larger text raises the panel's top: at 1280 x 720 the
    // track starts at 696, the names at 663, the status line at 630 and the panel at 624.
    bar.names_y = bar.track_top - 2 * s - (glyph_height + 1) * t;
    bar.status_y = bar.names_y - (glyph_height + 3) * t;
    bar.panel_top = bar.status_y - 2 * t;
    return bar;
}

void draw_timeline(std::span<std::uint32_t> pixels, int width, int height, int pitch, const TimelineView& view,
                   double opacity)
{
    if (opacity <= 0) return;
    const OverlayCanvas c{pixels, width, height, pitch, std::min(opacity, 1.0)};
    const TimelineBar bar = timeline_bar(width, height);
    const int s = bar.scale, t = bar.text_scale;
    c.fill(0, bar.panel_top, width, height, 0x000000, timeline_panel_alpha);
    const std::vector<std::int64_t> starts(view.part_starts.begin(), view.part_starts.end());
    const auto current = part_at(starts, view.frame);
    // Equals no segment's index, so before the first part, or with no pointer on the bar, no
    // segment matches.
    constexpr std::size_t none = ~std::size_t{0};
    const std::size_t shown = current.value_or(none),
                      hovered = view.hovered ? part_at(starts, *view.hovered).value_or(none) : none;
    // The parts as segments, the one shown brighter, with their names over them where they
    // fit (the one under the pointer always); the time before the intro stays dark.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int left = track_x(bar, starts[i], view.last_frame);
        const int right = i + 1 < starts.size() ? track_x(bar, starts[i + 1], view.last_frame) : bar.track_right;
        const std::uint32_t colour = shown == i ? 0x6FA8DC : (i % 2 ? 0x4A5A6A : 0x5E7080);
        // The right edge is drawn short to leave a dark gap between neighbouring parts.
        c.fill(left, bar.track_top, right - std::max(1, s / 2), bar.track_bottom, colour, 0.9);
        const std::string name(show_part_names[i]);
        const int name_width = text_width(name, t);
        if (name_width + 2 * t <= right - left || hovered == i) {
            // Centred on the segment but kept inside the window. The max keeps the upper bound
            // from falling below 0 when the name is wider than the window, which std::clamp does
            // not allow.
            const int x = std::clamp((left + right - name_width) / 2, 0, std::max(0, width - name_width));
            c.text(x, bar.names_y, name, t, shown == i || hovered == i ? timeline_text : timeline_dim_text);
        }
    }
    if (view.hovered) {
        const int at = track_x(bar, *view.hovered, view.last_frame);
        c.fill(at - std::max(1, s / 2), bar.track_top - s, at + std::max(1, s / 2), bar.track_bottom + s, 0xCCCCCC, 1);
    }
    const int at = track_x(bar, view.frame, view.last_frame);
    c.fill(at - s, bar.track_top - 2 * s, at + s, bar.track_bottom + s, 0xFFFFFF, 1);

    // The part and the time on the left; the music (and the frame rate) on the right when
    // there is room for both.
    std::string left = current ? std::string(show_part_names[*current]) : std::string("start-up");
    left += "  " + timeline_time(view.frame) + " / " + timeline_time(view.last_frame);
    if (view.paused) left += "  paused";
    char right[64];
    if (view.presented_fps)
        std::snprintf(right, sizeof right, "pos %u row %u  %.1f fps", view.song_position, view.song_row,
                      *view.presented_fps);
    else std::snprintf(right, sizeof right, "pos %u row %u", view.song_position, view.song_row);
    c.text(bar.track_left, bar.status_y, left, t, timeline_text);
    const int right_width = text_width(right, t);
    // The left text's end plus two blank characters; the right text is left out whole rather than
    // run into it.
    const int left_end = bar.track_left + text_width(left, t) + 2 * glyph_width * t;
    if (bar.track_right - right_width >= left_end)
        c.text(bar.track_right - right_width, bar.status_y, right, t, timeline_dim_text);
}

std::int64_t timeline_frame_along(const TimelineBar& bar, int x, std::int64_t last_frame)
{
    // The inverse of track_x, rounded to the nearest retrace: on a track from 6 to 314 with
    // last_frame 1001, x = 160 gives 501 again.
    const double f =
        std::clamp(static_cast<double>(x - bar.track_left) / std::max(1, bar.track_right - bar.track_left), 0.0, 1.0);
    return 1 + static_cast<std::int64_t>(f * static_cast<double>(std::max<std::int64_t>(1, last_frame - 1)) + 0.5);
}

std::optional<std::int64_t> timeline_frame_at(const TimelineBar& bar, int x, int y, std::int64_t last_frame)
{
    // Only the top edge is tested, as the panel fills the window's width down to the bottom; a
    // press beside the track asks for its nearer end.
    if (y < bar.panel_top) return std::nullopt;
    return timeline_frame_along(bar, x, last_frame);
}
