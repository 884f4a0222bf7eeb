// Face normals in both variants' reductions, normalisation, and the vertex normals.
#include <gtest/gtest.h>

#include <set>

#include "render3d/pool_access.h"
#include "tests/render3d/render_support.h"

namespace {

struct NormalCase {
    const char* what;
    VariantKind kind;
    Vector16 a, b, c;
    Vector16 expected;
};

TEST(FaceNormal, ReductionsAndScaling)
{
    const NormalCase cases[] = {
        // Cross product (0, 0, 100): plain scaling to length 64.
        {"small", VariantKind::textured, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 64}},
        // (40000, 40000, 40000): one halving to 20000 each; the unhalved squares would
        // overflow their 32-bit sum. Length 64 along (1, 1, 1) is 36.9 per component.
        {"halved", VariantKind::textured, {0, 0, 0}, {200, -200, 0}, {200, 0, -200}, {36, 36, 36}},
        // The flat variant keeps the low 16 bits instead: 40000 reads as -25536.
        {"low 16 bits", VariantKind::flat, {0, 0, 0}, {200, -200, 0}, {200, 0, -200}, {-36, -36, -36}},
        {"coincident", VariantKind::textured, {5, 5, 5}, {5, 5, 5}, {9, 1, 3}, {0, 0, 0}},
        {"collinear", VariantKind::flat, {0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
        // Truncation toward zero: (-3, 4, 0) * 64 / 5.
        {"truncation", VariantKind::textured, {0, 0, 0}, {0, 0, 1}, {4, 3, 0}, {-38, 51, 0}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(face_normal(c.kind, c.a, c.b, c.c), c.expected);
    }
}

TEST(FaceNormal, NormalizeTo64)
{
    EXPECT_EQ(normalize_to_64({0, 0, 0}), (Vector16{0, 0, 0}));
    EXPECT_EQ(normalize_to_64({0, -7, 0}), (Vector16{0, -64, 0}));
    EXPECT_EQ(normalize_to_64({30, 40, 0}), (Vector16{38, 51, 0}));
}

// A small object in the textured variant: a tetrahedron-like fan plus a degenerate face
// whose vertex 4 belongs to no other face.
TEST(ComputeNormals, VertexNormalsSumTheirFaces)
{
    boot_renderer_test();
    static const Vector16 vertices[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {3, 3, 3}};
    static std::uint16_t faces[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 4, 4, 4};
    MeshObject m{};
    m.vertex_list = vertices;
    m.face_list = faces;
    m.vertex_count = 5;
    m.face_count = 4;
    RendererVariant& v = textured_variant;
    v.directory_cursor = 0;
    allocate_object_buffers(v, m);
    compute_normals(v, m);
    auto face = [&](int f) { return load_at<Vector16>(m.face_normals + 6 * f); };
    auto vertex = [&](int i) { return load_at<Vector16>(m.vertex_normals + 6 * i); };
    EXPECT_EQ(face(0), (Vector16{0, 0, -64}));
    EXPECT_EQ(face(1), (Vector16{0, -64, 0}));
    EXPECT_EQ(face(2), (Vector16{-64, 0, 0}));
    EXPECT_EQ(face(3), (Vector16{0, 0, 0}));
    // Vertex 0 lies on three faces: (-64, -64, -64), length isqrt(12288) = 110.
    EXPECT_EQ(vertex(0), (Vector16{-37, -37, -37}));
    // Vertex 1 lies on faces 0 and 1.
    EXPECT_EQ(vertex(1), (Vector16{0, -45, -45}));
    EXPECT_EQ(vertex(4), (Vector16{0, 0, 0}));
    EXPECT_EQ(v.directory_used, 4u);
}

TEST(ComputeNormals, FigureGetsOneNormalPerVertexAndOneRecordPerFace)
{
    boot_renderer_test();
    std::vector<std::uint8_t> frame;
    prepare_figure(frame);
    EXPECT_EQ(textured_variant.directory_used, 2241u);
    std::set<std::uint8_t*> records(textured_variant.face_directory.begin(),
                                    textured_variant.face_directory.begin() + 2241);
    EXPECT_EQ(records.size(), 2241u);
    int unit = 0;
    for (std::uint32_t i = 0; i < builtin_meshes.mesh_d.vertex_count; ++i) {
        const auto n = load_at<Vector16>(builtin_meshes.mesh_d.vertex_normals + 6 * i);
        const int length2 = n.x * n.x + n.y * n.y + n.z * n.z;
        unit += length2 > 60 * 60 && length2 <= 64 * 64 + 3 * 64;
    }
    EXPECT_EQ(unit, 1194) << "every vertex of the figure has a normal of length about 64";
}

}  // namespace
