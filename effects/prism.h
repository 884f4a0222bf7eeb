// The spinning eleven-sided prism over the scrolling perspective floor: its model, its
// per-frame state and the routines of its frame loop.
#pragma once

#include <array>
#include <cstdint>

namespace prism {

struct ModelVertex {
    std::int16_t x, y, z;
};
struct ScreenPoint {
    std::int16_t sx, sy;
};
// Vertex numbers P0, P1, P2, P3: P0 and P3 on the left end, P1 and P2 on the right end.
using Face = std::array<std::uint8_t, 4>;

constexpr int vertex_count = 22;
constexpr int face_count = 11;
extern const std::array<ModelVertex, vertex_count> model_vertices;
extern const std::array<Face, face_count> model_faces;

// Rotation with a 9-bit fraction (512 = 1.0), row-major.
using Matrix = std::array<std::array<std::int32_t, 3>, 3>;

// The sine table's cosine and sine for an angle of 512 steps a turn, 9-bit fraction.
std::int32_t cos9(std::uint16_t angle);
std::int32_t sin9(std::uint16_t angle);
Matrix rotation_matrix(std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma);
// Rotates one model vertex by `m`, moves it by the depth offset and projects it.
ScreenPoint project_vertex(const ModelVertex& v, const Matrix& m, std::int16_t depth_offset);
// Fills screen_points from the model at the current angles and depth offset.
void transform_prism();

// Left x in entry 0, right x in entry 1, one row each from the face's top row.
using FaceEdge = std::array<std::int16_t, 2>;
constexpr int edge_left = 0;
constexpr int edge_right = 1;
constexpr int face_edge_rows = 200;

// Writes x0 + ceil(n (x1 - x0) / h) for n = 0 .. h-1 (h = y1 - y0) into one side of
// face_edges; nothing when h <= 0.
void trace_edge(int x0, int y0, int x1, int y1, int side);
// Texture-maps one side face (a trapezoid with horizontal top and bottom) with texture_a.
void fill_prism_face(std::uint8_t* frame, ScreenPoint p0, ScreenPoint p1, ScreenPoint p2, ScreenPoint p3);
void draw_prism(std::uint8_t* frame);
// Fills screen rows 100..199 of `frame` with the floor, every pixel of them.
constexpr int floor_first_row = 100;
void draw_floor(std::uint8_t* frame);
// Consumes the frames elapsed since the last call.
void advance_prism_part();

constexpr std::uint32_t frame_buffer_size = 64320;  // 201 rows; the last is never drawn
constexpr std::uint32_t end_start_frame = 750;
constexpr std::uint32_t end_counter_limit = 256;

// The part's state. Its start values are those at the program's start, and the part
// starts from them.
struct PrismState {
    std::array<ScreenPoint, vertex_count> screen_points{};
    std::array<FaceEdge, face_edge_rows> face_edges{};
    std::uint16_t prism_angle = 0;  // alpha, 512 steps a turn
    std::uint16_t prism_beta = 0;   // 0 throughout
    std::uint16_t prism_gamma = 0;  // 0 throughout
    std::int16_t prism_depth_offset = 0;
    std::uint8_t floor_scroll = 0;
    std::uint16_t floor_angle = 0;  // 4096 steps a turn; 0 throughout
    std::uint32_t end_counter = 0;
    bool part_done = false;
};
extern PrismState prism_state;

}  // namespace prism
