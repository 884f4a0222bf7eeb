// The per-frame face stage: shading bytes, culling, keys, the depth sort and the frame
// routines' motion rounds.
#include <gtest/gtest.h>

#include "core/frame_timer.h"
#include "render3d/pool_access.h"
#include "tests/render3d/render_support.h"

namespace {

// An object whose projected vertices, normals and shades the test writes directly.
struct FaceFixture {
    std::vector<std::uint16_t> faces;
    std::vector<std::uint8_t> projected, face_normals, vertex_normals, shades;
    MeshObject object{};

    FaceFixture(std::vector<ProjectedVertex> points, std::vector<std::uint16_t> face_list)
        : faces(std::move(face_list)),
          projected(6 * points.size()),
          face_normals(6 * faces.size() / 3),
          vertex_normals(6 * points.size()),
          shades(6 * std::max(points.size(), faces.size() / 3))
    {
        for (std::size_t i = 0; i < points.size(); ++i) store_at(projected.data() + 6 * i, points[i]);
        object.face_list = faces.data();
        object.vertex_count = static_cast<std::uint32_t>(points.size());
        object.face_count = static_cast<std::uint32_t>(faces.size() / 3);
        object.projected_vertices = projected.data();
        object.face_normals = face_normals.data();
        object.vertex_normals = vertex_normals.data();
        object.shade_bytes = shades.data();
    }
};

// Records for the directory, as allocate_object_buffers would take them.
void give_records(RendererVariant& v, std::uint32_t count)
{
    v.directory_cursor = 0;
    MeshObject m{};
    m.face_count = count;
    allocate_object_buffers(v, m);
}

std::uint32_t record_vertex(const std::uint8_t* record, int k) { return load_at<std::uint32_t>(record + 4 * k); }

TEST(CollectFaces, CullsTurnedAwayFacesAndKeepsEdgeOn)
{
    boot_renderer_test();
    RendererVariant& v = flat_variant;
    give_records(v, 3);
    // Screen y grows downward: (0,0), (0,10), (10,0) gives t = 10 * 10 - 0 = 100, visible.
    FaceFixture f({{0, 0, 100}, {0, 10, 100}, {10, 0, 100}, {20, 20, 100}, {-3, 7, 50}},
                  {0, 1, 2, /* reversed */ 0, 2, 1, /* on one line: t = 0 */ 0, 3, 3});
    v.visible_count = 0;
    collect_faces(v, f.object);
    ASSERT_EQ(v.visible_count, 2u);
    EXPECT_EQ(record_vertex(v.face_directory[0], 1), pack_vertex(0, 10));
    EXPECT_EQ(record_vertex(v.face_directory[1], 1), pack_vertex(20, 20));
    // Packed vertex: x in the upper half, y's two's complement in the lower.
    EXPECT_EQ(pack_vertex(-3, 7), 0xFFFD0007u);
    EXPECT_EQ(pack_vertex(5, -1), 0x0005FFFFu);
}

TEST(CollectFaces, EmptyFrameStillRunsTheMotion)
{
    boot_renderer_test();
    prepare_logo();
    const std::uint32_t faces = builtin_meshes.mesh_ef.face_count;
    builtin_meshes.mesh_ef.face_count = 0;
    const Angles before = builtin_meshes.mesh_ef.angles;
    frame_timer.frame_ticks.store(2);
    render_flat_frame();
    EXPECT_EQ(flat_variant.visible_count, 0u);
    // Step 1 turns by the opening spin (-2, 14, 0) and reads (10, -10, -3); step 2 turns
    // by that.
    EXPECT_EQ(builtin_meshes.mesh_ef.angles.x, static_cast<std::uint16_t>(before.x - 2 + 10));
    EXPECT_EQ(builtin_meshes.mesh_ef.angles.z, static_cast<std::uint16_t>(before.z - 3));
    EXPECT_EQ(frame_timer.frame_ticks.raw(), 0u);
    builtin_meshes.mesh_ef.face_count = faces;
}

TEST(SortFaces, FarFirstAndTiesInCollectOrder)
{
    boot_renderer_test();
    RendererVariant& v = flat_variant;
    give_records(v, 5);
    // Depth sums 300, 900, 301, 900, 1200: keys of 300 and 301 tie (quarter sums 75).
    FaceFixture f({{0, 0, 100},
                   {0, 10, 100},
                   {10, 0, 100},
                   {0, 0, 300},
                   {0, 10, 300},
                   {10, 0, 300},
                   {0, 0, 101},
                   {0, 0, 400},
                   {0, 10, 400},
                   {10, 0, 400}},
                  {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7, 8, 9});
    v.visible_count = 0;
    collect_faces(v, f.object);
    ASSERT_EQ(v.visible_count, 5u);
    const std::array<std::uint8_t*, 5> collected = {v.face_directory[0], v.face_directory[1], v.face_directory[2],
                                                    v.face_directory[3], v.face_directory[4]};
    sort_faces(v);
    const std::array<std::uint8_t*, 5> expected = {collected[4], collected[1], collected[3], collected[0],
                                                   collected[2]};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(v.face_directory[j], expected[j]) << j;
    for (int j = 1; j < 5; ++j) EXPECT_LE(v.sort_keys[j - 1] & 0xFFFF, v.sort_keys[j] & 0xFFFF);
}

TEST(Shading, FlatColoursFromTheDepthComponent)
{
    boot_renderer_test();
    RendererVariant& v = flat_variant;
    struct Case {
        Vector16 normal;
        std::uint16_t colour;
    };
    const Case cases[] = {{{0, 0, -64}, 6}, {{0, 0, 64}, 6}, {{0, 0, -32}, 14}, {{0, 64, 0}, 22}, {{0, 0, -4}, 21}};
    give_records(v, std::size(cases));
    std::vector<ProjectedVertex> points;
    std::vector<std::uint16_t> faces;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto k = static_cast<std::uint16_t>(3 * i);
        points.insert(points.end(), {{0, 0, 100}, {0, 10, 100}, {10, 0, 100}});
        faces.insert(faces.end(), {k, static_cast<std::uint16_t>(k + 1), static_cast<std::uint16_t>(k + 2)});
    }
    FaceFixture f(points, faces);
    for (std::size_t i = 0; i < std::size(cases); ++i) store_at(f.object.face_normals + 6 * i, cases[i].normal);
    build_rotation_matrix(v, f.object);
    compute_face_shades(v, f.object);
    v.visible_count = 0;
    collect_faces(v, f.object);
    ASSERT_EQ(v.visible_count, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(load_at<std::uint16_t>(v.face_directory[i] + face_record_colour), cases[i].colour) << i;
}

TEST(Shading, TextureCoordinatesFromTheVertexNormals)
{
    boot_renderer_test();
    RendererVariant& v = textured_variant;
    give_records(v, 2);
    FaceFixture f({{0, 0, 100}, {0, 10, 100}, {10, 0, 100}, {0, 0, 100}, {0, 10, 100}, {10, 0, 100}},
                  {0, 1, 2, 3, 4, 5});
    const Vector16 normals[] = {{64, 0, 0}, {-64, 0, 0}, {0, 0, 64}, {0, 0, -64}, {0, 64, 0}, {0, -64, 0}};
    for (int i = 0; i < 6; ++i) store_at(f.object.vertex_normals + 6 * i, normals[i]);
    build_rotation_matrix(v, f.object);
    compute_vertex_texcoords(v, f.object);
    v.visible_count = 0;
    collect_faces(v, f.object);
    ASSERT_EQ(v.visible_count, 2u);
    // (U in byte 0, V in byte 2) per corner.
    const std::uint32_t expected[] = {192 | (128 << 16), 64 | (128 << 16),  128 | (128 << 16),
                                      128 | (128 << 16), 128 | (192 << 16), 128 | (64 << 16)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(load_at<std::uint32_t>(v.face_directory[i / 3] + face_record_texture + 4 * (i % 3)), expected[i])
            << i;
}

class FrameTicks : public testing::TestWithParam<std::uint32_t> {};

TEST_P(FrameTicks, DecideTheMotionRounds)
{
    static int hook_runs;
    hook_runs = 0;
    const std::uint32_t ticks = GetParam();
    boot_renderer_test();
    std::vector<std::uint8_t> frame;
    prepare_figure(frame);
    motion_hooks.scene_step_hook = [] { ++hook_runs; };
    // Step 0 placed the figure and read the order; the spin comes at step 1 and first
    // turns it at step 2, by (5, 7, 3).
    const Angles before = builtin_meshes.mesh_d.angles;
    frame_timer.frame_ticks.store(ticks);
    render_textured_frame();
    EXPECT_EQ(hook_runs, static_cast<int>(ticks));
    EXPECT_EQ(frame_timer.frame_ticks.raw(), 0u);
    const int turns = ticks >= 2 ? static_cast<int>(ticks) - 1 : 0;
    EXPECT_EQ(builtin_meshes.mesh_d.angles.x, before.x + 5 * turns);
    EXPECT_EQ(builtin_meshes.mesh_d.angles.z, before.z + 3 * turns);
    EXPECT_GT(textured_variant.visible_count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameTicks, testing::Values(0u, 3u));

}  // namespace
