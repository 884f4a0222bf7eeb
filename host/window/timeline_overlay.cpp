#include "host/window/timeline_overlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/session/part_map.h"
#include "host/session/show_parts.h"
#include "host/session/show_time.h"
#include "show/show_view.h"

namespace {

using show_view::glyph_height;
using show_view::glyph_width;

struct Canvas {
    std::span<std::uint32_t> pixels;
    int width, height, pitch;
    double opacity;

    // Mixes `rgb` into the pixel by `amount` (0..1) of the opacity.
    void blend(int x, int y, std::uint32_t rgb, double amount) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint32_t& p =
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)];
        const double a = amount * opacity;
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double from = (p >> shift) & 0xFF, to = (rgb >> shift) & 0xFF;
            out |= static_cast<std::uint32_t>(from + (to - from) * a + 0.5) << shift;
        }
        p = out;
    }
    void fill(int left, int top, int right, int bottom, std::uint32_t rgb, double amount) const
    {
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(width, right); ++x) blend(x, y, rgb, amount);
    }
    // Text in the show's own font (lower case, digits and some signs), `scale` times.
    void text(int x, int y, const std::string& s, int scale, std::uint32_t rgb) const
    {
        for (const char c : s) {
            if (const auto g = show_view::glyph_index(static_cast<std::uint8_t>(c)))
                for (int row = 0; row < glyph_height; ++row) {
                    const std::uint8_t ink = show_view::glyph_ink(*g, row);
                    for (int col = 0; col < glyph_width; ++col)
                        if (ink & (0x40 >> col))
                            fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, rgb,
                                 1);
                }
            x += glyph_width * scale;
        }
    }
};

std::string show_time(std::int64_t frame)
{
    char text[32];
    format_show_time(retrace_seconds(std::max<std::int64_t>(1, frame)), text);
    return text;
}

int track_x(const TimelineBar& bar, std::int64_t frame, std::int64_t last_frame)
{
    const double f = std::clamp(
        static_cast<double>(frame - 1) / static_cast<double>(std::max<std::int64_t>(1, last_frame - 1)), 0.0, 1.0);
    return bar.track_left + static_cast<int>(f * (bar.track_right - bar.track_left));
}

}  // namespace

TimelineBar timeline_bar(int width, int height)
{
    TimelineBar bar;
    bar.scale = std::max(1, std::min(width / 320, height / 240));
    bar.text_scale = std::max(1, std::min(width / 480, height / 360));
    const int s = bar.scale;
    bar.panel_top = height - 8 * s - 12 * bar.text_scale;
    bar.track_left = 6 * s;
    bar.track_right = std::max(bar.track_left + 1, width - 6 * s);
    bar.track_top = height - 8 * s;
    bar.track_bottom = height - 3 * s;
    return bar;
}

void draw_timeline(std::span<std::uint32_t> pixels, int width, int height, int pitch, const TimelineView& view,
                   double opacity)
{
    if (opacity <= 0) return;
    const Canvas c{pixels, width, height, pitch, std::min(opacity, 1.0)};
    const TimelineBar bar = timeline_bar(width, height);
    const int s = bar.scale;
    c.fill(0, bar.panel_top, width, height, 0x000000, 0.65);
    // The parts as segments, the one shown brighter; the time before the intro stays dark.
    const auto current =
        part_at(std::vector<std::int64_t>(view.part_starts.begin(), view.part_starts.end()), view.frame);
    for (std::size_t i = 0; i < view.part_starts.size(); ++i) {
        const int left = track_x(bar, view.part_starts[i], view.last_frame);
        const int right =
            i + 1 < view.part_starts.size() ? track_x(bar, view.part_starts[i + 1], view.last_frame) : bar.track_right;
        const std::uint32_t colour = current == i ? 0x6FA8DC : (i % 2 ? 0x4A5A6A : 0x5E7080);
        c.fill(left, bar.track_top, right - std::max(1, s / 2), bar.track_bottom, colour, 0.9);
    }
    const int at = track_x(bar, view.frame, view.last_frame);
    c.fill(at - s, bar.track_top - 2 * s, at + s, bar.track_bottom + s, 0xFFFFFF, 1);

    // The part and the time on the left, the music and the frame rate on the right when
    // there is room for both.
    std::string left = current ? std::string(show_part_names[*current]) : std::string("start-up");
    left += "  " + show_time(view.frame) + " / " + show_time(view.last_frame);
    if (view.paused) left += "  paused";
    char right[64];
    std::snprintf(right, sizeof right, "pos %u row %u  %.1f fps", view.song_position, view.song_row,
                  view.presented_fps);
    const int text_scale = bar.text_scale,
              y = bar.panel_top + (bar.track_top - 2 * s - bar.panel_top - glyph_height * text_scale) / 2;
    c.text(bar.track_left, y, left, text_scale, 0xFFFFFF);
    const int right_width = static_cast<int>(std::string(right).size()) * glyph_width * text_scale;
    const int left_end = bar.track_left + static_cast<int>(left.size() + 2) * glyph_width * text_scale;
    if (bar.track_right - right_width >= left_end)
        c.text(bar.track_right - right_width, y, right, text_scale, 0xDDDDDD);
}

std::optional<std::int64_t> timeline_frame_at(const TimelineBar& bar, int x, int y, std::int64_t last_frame)
{
    if (y < bar.panel_top) return std::nullopt;
    const double f =
        std::clamp(static_cast<double>(x - bar.track_left) / std::max(1, bar.track_right - bar.track_left), 0.0, 1.0);
    return 1 + static_cast<std::int64_t>(f * static_cast<double>(std::max<std::int64_t>(1, last_frame - 1)) + 0.5);
}

void draw_overlay_text(std::span<std::uint32_t> pixels, int width, int height, int pitch, int x, int y,
                       const std::string& text, int scale, std::uint32_t rgb)
{
    const Canvas canvas{pixels, width, height, pitch, 1.0};
    canvas.text(x, y, text, scale, rgb);
}

int overlay_text_width(const std::string& text, int scale)
{
    return static_cast<int>(text.size()) * glyph_width * scale;
}
