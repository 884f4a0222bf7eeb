// Whole frames of both built-in objects: they must land on screen in one piece and
// drawn from their outside. With RENDER3D_PREVIEW_DIR set, the frames are written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/textures.h"
#include "render3d/pool_access.h"
#include "tests/render3d/render_support.h"

namespace {

struct Pose {
    const char* name;
    Angles angles;
    Vector16 position;
};

std::vector<std::uint8_t> grey_palette()
{
    std::vector<std::uint8_t> p(768);
    for (int i = 0; i < 256; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<std::uint8_t>((i % 32) * 2);
    for (int c = 0; c < 3; ++c) p[c] = 8;
    return p;
}

TEST(Preview, FigureFramesShowTheWholeFigure)
{
    boot_renderer_test();
    std::vector<std::uint8_t> frame;
    prepare_figure(frame);
    // Upright (head toward the screen's top: a quarter turn about x), turned, tumbling.
    const Pose poses[] = {{"figure_front.png", {3072, 0, 0}, {0, 0, 620}},
                          {"figure_side.png", {3072, 0, 1024}, {0, 0, 620}},
                          {"figure_turned.png", {3072, 0, 512}, {0, 0, 620}},
                          {"figure_tumble.png", {700, 1500, 300}, {0, 0, 400}},
                          {"figure_close.png", {3300, 200, 3600}, {0, 0, 300}}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        std::fill(frame.begin(), frame.end(), 0);
        builtin_meshes.mesh_d.angles = pose.angles;
        builtin_meshes.mesh_d.position = pose.position;
        render_textured_frame();
        maybe_write_preview(pose.name, frame.data(), textures.palette_b);
        int drawn = 0;
        for (std::uint8_t p : frame) drawn += p != 0;
        EXPECT_GT(drawn, 1000);
        // Outward winding: about half the faces face the viewer, not nearly all of them.
        EXPECT_GT(textured_variant.visible_count, builtin_meshes.mesh_d.face_count / 3);
        EXPECT_LT(textured_variant.visible_count, 2 * builtin_meshes.mesh_d.face_count / 3);
    }
}

TEST(Preview, UprightFigureSpansMostOfTheScreenHeight)
{
    boot_renderer_test();
    std::vector<std::uint8_t> frame;
    prepare_figure(frame);
    builtin_meshes.mesh_d.angles = {3072, 0, 0};
    builtin_meshes.mesh_d.position = {0, 0, 620};
    render_textured_frame();
    int top = 200, bottom = -1;
    for (int row = 0; row < 200; ++row)
        for (int x = 0; x < 320; ++x)
            if (frame[320 * row + x] != 0) {
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    // 517 units tall at depth 620, focal length 200, aspect 460/512: about 150 rows.
    EXPECT_NEAR(bottom - top, 517 * 200 * 460 / 512 / 620, 8);
}

TEST(Preview, LogoFramesInBothSpanModes)
{
    boot_renderer_test();
    prepare_logo();
    const auto palette = grey_palette();
    const Pose poses[] = {{"logo_front.png", {3072, 0, 0}, {0, 0, 420}},
                          {"logo_turned.png", {3072, 400, 200}, {0, 0, 420}},
                          {"logo_close.png", {900, 3800, 100}, {0, 0, 270}}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        std::memset(fill_target.target_frame_buffer, 0, 64000);
        builtin_meshes.mesh_ef.angles = pose.angles;
        builtin_meshes.mesh_ef.position = pose.position;
        render_flat_frame();
        maybe_write_preview(pose.name, fill_target.target_frame_buffer, palette.data());
        int drawn = 0;
        for (int i = 0; i < 64000; ++i) drawn += fill_target.target_frame_buffer[i] != 0;
        EXPECT_GT(drawn, 1500);
        EXPECT_LT(flat_variant.visible_count, builtin_meshes.mesh_ef.face_count * 2 / 3);
    }
}

}  // namespace
