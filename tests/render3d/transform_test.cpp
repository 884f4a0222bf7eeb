// Rotation matrices, projection and the perspective tables of both variants.
#include <gtest/gtest.h>

#include "render3d/pool_access.h"
#include "tests/render3d/render_support.h"

namespace {

struct Variant {
    const char* name;
    RendererVariant* v;
    std::int32_t aspect;
};
const Variant variants[] = {{"textured", &textured_variant, 460}, {"flat", &flat_variant, 470}};

// A one-vertex-at-a-time object for projection checks.
struct ProbeObject {
    std::vector<Vector16> vertices;
    std::vector<std::uint8_t> projected;
    MeshObject object{};

    explicit ProbeObject(std::vector<Vector16> v) : vertices(std::move(v)), projected(6 * vertices.size())
    {
        object.vertex_list = vertices.data();
        object.vertex_count = static_cast<std::uint32_t>(vertices.size());
        object.projected_vertices = projected.data();
        object.axis_order = {0, 1, 2};
    }
    ProjectedVertex at(int i) const { return load_at<ProjectedVertex>(projected.data() + 6 * i); }
};

TEST(Transform, AngleSinCosEnds)
{
    boot_renderer_test();
    EXPECT_EQ(angle_sin_cos(0).s, 0);
    EXPECT_EQ(angle_sin_cos(0).c, 512);
    EXPECT_EQ(angle_sin_cos(1024).s, 512);
    EXPECT_EQ(angle_sin_cos(1024).c, 0);
    EXPECT_EQ(angle_sin_cos(4096 + 300).s, angle_sin_cos(300).s);
    EXPECT_EQ(angle_sin_cos(4096 + 300).c, angle_sin_cos(300).c);
}

TEST(Transform, ZeroAnglesGiveIdentityAndTheAspectRow)
{
    boot_renderer_test();
    for (const Variant& c : variants) {
        SCOPED_TRACE(c.name);
        MeshObject o{};
        for (const auto& order : {std::array<std::uint8_t, 3>{0, 1, 2}, std::array<std::uint8_t, 3>{2, 0, 1}}) {
            c.v->rotation_order = order;
            build_rotation_matrix(*c.v, o);
            EXPECT_EQ(c.v->normal_matrix, (Matrix3{{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}}));
            EXPECT_EQ(c.v->view_matrix[1], (std::array<std::int32_t, 3>{0, c.aspect, 0}));
        }
    }
}

// Quarter turns about every axis make exact permutation matrices, so the order can be
// followed by hand: with order (0, 1, 2), x turns about z to -y, about x to +z, about y
// to -x; with order (2, 1, 0), x stays under the x turn, goes to -y about z and stays.
TEST(Transform, RotationOrderDecidesTheProduct)
{
    boot_renderer_test();
    MeshObject o{};
    o.angles = {1024, 1024, 1024};
    RendererVariant& v = textured_variant;
    v.rotation_order = {0, 1, 2};
    build_rotation_matrix(v, o);
    const Matrix3 first = v.normal_matrix;
    v.rotation_order = {2, 1, 0};
    build_rotation_matrix(v, o);
    const Matrix3 second = v.normal_matrix;
    EXPECT_EQ((std::array{first[0][0], first[1][0], first[2][0]}), (std::array{-512, 0, 0}));
    EXPECT_EQ((std::array{second[0][0], second[1][0], second[2][0]}), (std::array{0, -512, 0}));
    EXPECT_NE(first, second);
}

TEST(Transform, MatrixProductShiftsEachTermBeforeTheSum)
{
    // 341 * 3 = 1023 gives 1 per shifted term, 3 in all; shifting the sum 3069 would give 5.
    Matrix3 b{}, a{};
    b[0] = {341, 341, 341};
    a[0][0] = a[1][0] = a[2][0] = 3;
    EXPECT_EQ(matrix_product(b, a)[0][0], 3);
}

TEST(Transform, ProjectionLandings)
{
    boot_renderer_test();
    struct Landing {
        Vector16 vertex;
        std::int16_t x, y_textured, y_flat, depth;
    };
    const Landing landings[] = {
        {{0, 0, 0}, 160, 100, 100, 200},
        {{100, 0, 0}, 260, 100, 100, 200},
        {{0, 100, 0}, 160, 189, 191, 200},
        {{0, 0, 200}, 160, 100, 100, 400},
        // Y rounds down before the projection: -89.8 -> -90 (textured), -91.8 -> -92 (flat).
        {{-100, -100, 200}, 110, 55, 54, 400},
    };
    for (const Variant& c : variants) {
        SCOPED_TRACE(c.name);
        build_perspective_table(*c.v);
        std::vector<Vector16> vs;
        for (const Landing& l : landings) vs.push_back(l.vertex);
        ProbeObject p(vs);
        p.object.position = {0, 0, 200};
        c.v->rotation_order = p.object.axis_order;
        build_rotation_matrix(*c.v, p.object);
        transform_vertices(*c.v, p.object);
        for (std::size_t i = 0; i < std::size(landings); ++i) {
            const ProjectedVertex got = p.at(static_cast<int>(i));
            EXPECT_EQ(got.x, landings[i].x) << i;
            EXPECT_EQ(got.y, c.aspect == 460 ? landings[i].y_textured : landings[i].y_flat) << i;
            EXPECT_EQ(got.depth, landings[i].depth) << i;
        }
    }
}

TEST(Transform, PerspectiveTableEnds)
{
    build_perspective_table(textured_variant);
    build_perspective_table(flat_variant);
    EXPECT_EQ(textured_variant.perspective_table[1], 13107200);
    EXPECT_EQ(flat_variant.perspective_table[1], 13107200);
    EXPECT_EQ(textured_variant.perspective_table[200], 65536);
    EXPECT_EQ(textured_variant.perspective_table[2799], 4682);
    EXPECT_EQ(flat_variant.perspective_table[1996], 6566);
}

}  // namespace
