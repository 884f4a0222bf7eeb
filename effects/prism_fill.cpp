// The prism's faces: edges traced into face_edges, then each row of the trapezoid spread
// over one texture row. The texture's v runs 0..255 from the face's top to its bottom
// and its u 0..255 across each row, both as 8.8 steps.
#include <algorithm>

#include "core/textures.h"
#include "effects/prism.h"

namespace prism {

namespace {

constexpr int screen_width = 320;
constexpr int screen_rows = 200;

}  // namespace

void trace_edge(int x0, int y0, int x1, int y1, int side)
{
    const int h = y1 - y0;
    if (h <= 0) return;
    // n dx = x h - error, 0 <= error < h, so x is ceil(n dx / h); each row adds
    // dx = whole h + part, 0 <= part < h.
    const int dx = x1 - x0;
    int whole = dx / h;
    int part = dx % h;
    if (part < 0) {
        part += h;
        --whole;
    }
    int x = 0;
    int error = 0;
    const int rows = std::min(h, face_edge_rows);
    for (int n = 0; n < rows; ++n) {
        prism_state.face_edges[n][side] = static_cast<std::int16_t>(x0 + x);
        x += whole;
        error -= part;
        if (error < 0) {
            error += h;
            ++x;
        }
    }
}

void fill_prism_face(std::uint8_t* frame, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2, ScreenPoint p3)
{
    trace_edge(p0.sx, p0.sy, p3.sx, p3.sy, edge_left);
    trace_edge(p1.sx, p1.sy, p2.sx, p2.sy, edge_right);
    int h = p2.sy - p1.sy;
    if (h <= 0) return;
    const int top = p0.sy;
    const auto v_step = static_cast<std::uint16_t>(65280 / h);  // 8.8 texel rows a screen row
    if (top + h >= screen_rows) h = screen_rows - top;
    if (h <= 0) return;
    for (int n = 0; n < h; ++n) {
        const std::uint32_t v = static_cast<std::uint16_t>(static_cast<std::uint32_t>(n) * v_step);
        const std::uint8_t* texture_row = textures.texture_a + (v >> 8) * 256;
        const int left = prism_state.face_edges[n][edge_left];
        const auto width = static_cast<std::int16_t>(prism_state.face_edges[n][edge_right] - left);
        if (width <= 0) continue;
        // A span of one pixel gets a step of 65536 mod 65536 = 0: texel column 0.
        const std::uint32_t u_step = static_cast<std::uint16_t>(65536 / width);
        std::uint8_t* out = frame + (top + n) * screen_width + left;
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(width); ++j)
            out[j] = texture_row[((j * u_step) >> 8) & 255];
    }
}

void draw_prism(std::uint8_t* frame)
{
    transform_prism();
    for (const Face& face : model_faces) {
        const ScreenPoint p0 = prism_state.screen_points[face[0]];
        const ScreenPoint p2 = prism_state.screen_points[face[2]];
        // Faces turned away from the viewer run upward on the screen.
        if (p2.sy > p0.sy)
            fill_prism_face(frame, p0, prism_state.screen_points[face[1]], p2, prism_state.screen_points[face[3]]);
    }
}

}  // namespace prism
