// The two built-in objects: counts, extents, decoding and the winding of their faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "render3d/mesh.h"
#include "tests/render3d/render_support.h"

namespace {

struct MeshCase {
    const char* name;
    MeshObject* object;
    std::uint32_t vertices, faces;
    Vector16 low, high;
};

const MeshCase meshes[] = {
    {"mesh_d", &builtin_meshes.mesh_d, 1194, 2241, {-67, -52, -262}, {75, 30, 255}},
    {"mesh_ef", &builtin_meshes.mesh_ef, 160, 296, {-174, -6, -54}, {157, 10, 60}},
};

std::int64_t signed_volume_x6(const MeshObject& m)
{
    std::int64_t volume = 0;
    for (std::uint32_t f = 0; f < m.face_count; ++f) {
        const Vector16 a = m.vertex_list[m.face_list[3 * f]], b = m.vertex_list[m.face_list[3 * f + 1]],
                       c = m.vertex_list[m.face_list[3 * f + 2]];
        volume += std::int64_t{a.x} * (std::int64_t{b.y} * c.z - std::int64_t{b.z} * c.y) -
                  std::int64_t{a.y} * (std::int64_t{b.x} * c.z - std::int64_t{b.z} * c.x) +
                  std::int64_t{a.z} * (std::int64_t{b.x} * c.y - std::int64_t{b.y} * c.x);
    }
    return volume;
}

TEST(BuiltinMesh, CountsExtentsAndDecodedIndices)
{
    boot_renderer_test();
    for (const MeshCase& c : meshes) {
        SCOPED_TRACE(c.name);
        MeshObject& m = *c.object;
        EXPECT_EQ(m.vertex_count, c.vertices);
        EXPECT_EQ(m.face_count, c.faces);
        Vector16 low{32767, 32767, 32767}, high{-32768, -32768, -32768};
        for (std::uint32_t i = 0; i < m.vertex_count; ++i) {
            const Vector16 v = m.vertex_list[i];
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);

        decode_face_indices(m);
        std::set<std::uint16_t> used(m.face_list, m.face_list + 3 * m.face_count);
        EXPECT_EQ(used.size(), m.vertex_count) << "every vertex belongs to a face";
        EXPECT_LT(*used.rbegin(), m.vertex_count);
        // Outward winding gives the enclosed volume a positive sign.
        EXPECT_GT(signed_volume_x6(m), 0);

        // A second decoding runs the sums again and throws most indices out of range.
        decode_face_indices(m);
        const auto out_of_range = std::count_if(m.face_list, m.face_list + 3 * m.face_count,
                                                [&](std::uint16_t i) { return i >= m.vertex_count; });
        EXPECT_GT(out_of_range, 3 * m.face_count / 2);
    }
}

TEST(BuiltinMesh, WordIsAnExtrusionWithoutDegenerateFaces)
{
    boot_renderer_test();
    decode_face_indices(builtin_meshes.mesh_ef);
    for (std::uint32_t i = 0; i < builtin_meshes.mesh_ef.vertex_count; ++i)
        EXPECT_TRUE(builtin_meshes.mesh_ef.vertex_list[i].y == -6 || builtin_meshes.mesh_ef.vertex_list[i].y == 10);
    for (std::uint32_t f = 0; f < builtin_meshes.mesh_ef.face_count; ++f) {
        const Vector16 a = builtin_meshes.mesh_ef.vertex_list[builtin_meshes.mesh_ef.face_list[3 * f]];
        const Vector16 b = builtin_meshes.mesh_ef.vertex_list[builtin_meshes.mesh_ef.face_list[3 * f + 1]];
        const Vector16 c = builtin_meshes.mesh_ef.vertex_list[builtin_meshes.mesh_ef.face_list[3 * f + 2]];
        const std::int32_t e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const std::int32_t n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                   e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_TRUE(n[0] != 0 || n[1] != 0 || n[2] != 0) << "face " << f;
        // The flat variant keeps the low 16 bits of each component.
        for (std::int32_t k : n) EXPECT_TRUE(k > -32768 && k < 32768) << "face " << f;
        // A cap faces away from its own side of the slab.
        if (a.y == b.y && b.y == c.y) { EXPECT_EQ(n[1] < 0, a.y == -6) << "face " << f; }
    }
}

}  // namespace
