#include <bit>
#include <cstddef>

#include "core/fixed_math.h"
#include "render3d/pool_access.h"
#include "render3d/variant.h"

SinCos angle_sin_cos(std::uint32_t angle)
{
    const std::uint32_t a = angle & 4095;
    return {fixed_math.sine_table[a] >> 7, fixed_math.sine_table[a + 1024] >> 7};
}

Matrix3 matrix_product(const Matrix3& b, const Matrix3& a)
{
    Matrix3 r{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            std::uint32_t sum = 0;  // 32-bit sum of terms each shifted first
            for (int k = 0; k < 3; ++k)
                sum += static_cast<std::uint32_t>((static_cast<std::int64_t>(b[row][k]) * a[k][col]) >> 9);
            r[row][col] = static_cast<std::int32_t>(sum);
        }
    return r;
}

void build_rotation_matrix(RendererVariant& v, const MeshObject& object)
{
    const auto [sx, cx] = angle_sin_cos(object.angles.x);
    const auto [sy, cy] = angle_sin_cos(object.angles.y);
    const auto [sz, cz] = angle_sin_cos(object.angles.z);
    v.axis_matrices[0] = Matrix3{{{512, 0, 0}, {0, cx, sx}, {0, -sx, cx}}};
    v.axis_matrices[1] = Matrix3{{{cy, 0, -sy}, {0, 512, 0}, {sy, 0, cy}}};
    v.axis_matrices[2] = Matrix3{{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 512}}};
    const auto& m = v.axis_matrices;
    const auto [first, second, third] = v.rotation_order;
    // A vector turns about the third axis, then the first, then the second.
    const Matrix3 t = matrix_product(m[second % 3], m[first % 3]);
    v.normal_matrix = matrix_product(t, m[third % 3]);
    v.view_matrix = v.normal_matrix;
    for (auto& entry : v.view_matrix[1]) entry = (entry * v.aspect) >> 9;
}

void transform_vertices(const RendererVariant& v, MeshObject& object)
{
    // Copies and locals: the results are stored byte-wise, and such stores could change
    // the matrix, the table and the object's fields as far as the compiler knows, which
    // would then be read again for every vertex.
    const Matrix3 m = v.view_matrix;
    const std::int32_t tx = object.position.x, ty = object.position.y, tz = object.position.z;
    const std::int32_t limit = static_cast<std::int32_t>(v.perspective_limit);
    const std::int32_t* const perspective = v.perspective_table.data();
    const Vector16* const vertices = object.vertex_list;
    std::uint8_t* const projected = object.projected_vertices;
    const std::uint32_t count = object.vertex_count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Vector16 p = vertices[i];
        const std::int32_t x = ((m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z) + tx * 512) >> 9;
        const std::int32_t y = ((m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z) + ty * 512) >> 9;
        const std::int32_t depth = ((m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z) >> 9) + tz;
        // Depths outside the table are a fault of the part; the lookup stays inside it.
        const std::int32_t index = depth < 1 ? 1 : depth > limit ? limit : depth;
        const std::int64_t scale = perspective[index];
        // Stored as a word (x, y) and a half-word (depth) from registers: a record built
        // in memory and copied out whole is read back in other sizes than it was written,
        // which stalls the processor's store forwarding on every vertex.
        const auto sx = static_cast<std::uint16_t>(((x * scale) >> 16) + 160);
        const auto sy = static_cast<std::uint16_t>(((y * scale) >> 16) + 100);
        static_assert(std::endian::native == std::endian::little && offsetof(ProjectedVertex, y) == 2 &&
                      offsetof(ProjectedVertex, depth) == 4);
        store_at(projected + 6 * i, static_cast<std::uint32_t>(sx) | (static_cast<std::uint32_t>(sy) << 16));
        store_at(projected + 6 * i + 4, static_cast<std::uint16_t>(depth));
    }
}
