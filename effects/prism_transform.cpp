// Rotation and perspective projection of the prism's vertices. Angles have 512 steps a
// turn and the matrix a 9-bit fraction; every product is shifted on its own, as floor
// division, before it is summed.
#include "core/fixed_math.h"
#include "effects/prism.h"

namespace prism {

namespace {

// The sine table has 4096 steps a turn; an angle of 512 steps is eight of them.
std::uint32_t table_angle(std::uint16_t angle) { return (static_cast<std::uint32_t>(angle) * 8) & 4095; }

constexpr std::int32_t eye_distance = 240;
constexpr std::int32_t focal_length = 200;
// 470/512 squeezes the rows for the tall pixels of the 320 x 200 mode.
constexpr std::int32_t aspect_factor = 470;

std::int32_t row_times_vertex(const std::array<std::int32_t, 3>& row, const ModelVertex& v)
{
    return ((v.x * row[0]) >> 9) + ((v.y * row[1]) >> 9) + ((v.z * row[2]) >> 9);
}

}  // namespace

std::int32_t cos9(std::uint16_t angle) { return fixed_math.sine_table[table_angle(angle) + 1024] >> 7; }
std::int32_t sin9(std::uint16_t angle) { return fixed_math.sine_table[table_angle(angle)] >> 7; }

Matrix rotation_matrix(std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma)
{
    const std::int32_t ca = cos9(alpha), sa = sin9(alpha);
    const std::int32_t cb = cos9(beta), sb = sin9(beta);
    const std::int32_t cc = cos9(gamma), sc = sin9(gamma);
    Matrix m{};
    m[0][0] = ((cb * cc) >> 9) - ((sb * sa * sc) >> 18);
    m[0][1] = (-ca * sc) >> 9;
    m[0][2] = ((sb * cc) >> 9) + ((cb * sa * sc) >> 18);
    m[1][0] = ((cb * sc) >> 9) + ((sb * sa * cc) >> 18);
    m[1][1] = (ca * cc) >> 9;
    m[1][2] = ((sb * sc) >> 9) - ((cb * sa * cc) >> 18);
    m[2][0] = (-sb * ca) >> 9;
    m[2][1] = sa;
    m[2][2] = (cb * ca) >> 9;
    return m;
}

ScreenPoint project_vertex(const ModelVertex& v, const Matrix& m, std::int16_t depth_offset)
{
    const auto x = static_cast<std::int16_t>(row_times_vertex(m[0], v));
    const auto y = static_cast<std::int16_t>(row_times_vertex(m[1], v));
    const auto z = static_cast<std::int16_t>(row_times_vertex(m[2], v) + depth_offset);
    const std::int32_t depth = z + eye_distance;
    // Integer division truncates toward zero; the shift of 470 Y is a floor.
    const std::int32_t sx = 160 + focal_length * x / depth;
    const std::int32_t sy = 100 + focal_length * ((aspect_factor * y) >> 9) / depth;
    return {static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy)};
}

void transform_prism()
{
    const Matrix m = rotation_matrix(prism_state.prism_angle, prism_state.prism_beta, prism_state.prism_gamma);
    for (int i = 0; i < vertex_count; ++i)
        prism_state.screen_points[i] = project_vertex(model_vertices[i], m, prism_state.prism_depth_offset);
}

}  // namespace prism
