// The prism's model, rotation and projection.
#include <cmath>

#include <gtest/gtest.h>

#include "core/fixed_math.h"
#include "effects/prism.h"

namespace {

using prism::ModelVertex;

TEST(PrismModel, RingsAreTheTruncatedCircleAndFacesJoinNeighbours)
{
    for (int k = 0; k < 11; ++k) {
        const double a = 2 * M_PI * k / 11;
        for (const int end : {0, 11}) {
            const ModelVertex& v = prism::model_vertices[end + k];
            EXPECT_EQ(v.x, end == 0 ? -100 : 100);
            EXPECT_EQ(v.y, static_cast<int>(std::trunc(70 * std::cos(a))));
            EXPECT_EQ(v.z, static_cast<int>(std::trunc(70 * std::sin(a))));
        }
        const prism::Face& f = prism::model_faces[k];
        const int next = (k + 1) % 11;
        EXPECT_EQ(f[0], k);
        EXPECT_EQ(f[1], 11 + k);
        EXPECT_EQ(f[2], 11 + next);
        EXPECT_EQ(f[3], next);
    }
}

struct ProjectionCase {
    std::uint16_t angle;
    std::int16_t depth_offset;
    ModelVertex vertex;
    prism::ScreenPoint expected;
};

// Worked by hand: at angle 0 the matrix is 512 times the identity; at angle 128 (a
// quarter turn) Y = -z and Z = y. The last case needs floor(470 * -69 / 512) = -64 and
// then 200 * -64 / 211 truncated to -60.
TEST(PrismProjection, HandWorkedVertices)
{
    build_sine_table();
    const ProjectionCase cases[] = {
        {0, 0, {-100, 58, 37}, {88, 138}},
        {0, -20, {100, 70, 0}, {250, 158}},  // depth 220: 20000 / 220, 200 * 64 / 220
        {128, -20, {-100, 70, 0}, {92, 100}},
        {128, -20, {100, -9, 69}, {254, 40}},
        {512 + 128, -20, {100, -9, 69}, {254, 40}},  // only the low 9 bits of the angle count
    };
    for (const ProjectionCase& c : cases) {
        const prism::Matrix m = prism::rotation_matrix(c.angle, 0, 0);
        const prism::ScreenPoint p = prism::project_vertex(c.vertex, m, c.depth_offset);
        EXPECT_EQ(p.sx, c.expected.sx) << "angle " << c.angle << " y " << c.vertex.y;
        EXPECT_EQ(p.sy, c.expected.sy) << "angle " << c.angle << " y " << c.vertex.y;
    }
}

TEST(PrismProjection, StaysInsideTheScreenOverAFullTurn)
{
    build_sine_table();
    for (const std::int16_t offset : {std::int16_t{0}, std::int16_t{-20}}) {
        prism::prism_state.prism_depth_offset = offset;
        for (int angle = 0; angle < 512; ++angle) {
            prism::prism_state.prism_angle = static_cast<std::uint16_t>(angle);
            prism::transform_prism();
            for (int i = 0; i < prism::vertex_count; ++i) {
                const prism::ScreenPoint p = prism::prism_state.screen_points[i];
                ASSERT_GE(p.sx, 26) << angle;
                ASSERT_LE(p.sx, 294) << angle;
                ASSERT_GE(p.sy, 37) << angle;
                ASSERT_LE(p.sy, 161) << angle;
                // The turn is about the long axis: both ends of an edge share a row.
                if (i < 11) { ASSERT_EQ(p.sy, prism::prism_state.screen_points[i + 11].sy) << angle; }
            }
        }
    }
}

}  // namespace
