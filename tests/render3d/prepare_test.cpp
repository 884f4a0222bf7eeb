// The preparation steps: the environment texture, the flat parts' frame block and the
// order of the object buffers in the pool.
#include <gtest/gtest.h>

#include <cstring>

#include "core/textures.h"
#include "platform/platform.h"
#include "tests/render3d/render_support.h"

namespace {

TEST(Prepare, EnvironmentTextureIsTheLowerRightQuarterOfTextureB)
{
    boot_renderer_test();
    std::vector<std::uint8_t> source(65536);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8) * 7);
    textures.texture_b = source.data();
    std::uint8_t* const top = get_high_pool_top();
    prepare_textured_renderer();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fill_target.env_texture) & 0xFFFF, 0u);
    EXPECT_GT(fill_target.env_texture, top);
    EXPECT_LE(fill_target.env_texture + 65536, top + 131072);
    EXPECT_EQ(fill_target.env_texture[0], source[0x8080]);
    EXPECT_EQ(fill_target.env_texture[0x7F7F], source[0xFFFF]);
    EXPECT_EQ(fill_target.env_texture[0x0100], source[0x8180]);
    EXPECT_EQ(fill_target.env_texture[0xFFFF], source[0x807F]);
    EXPECT_EQ(textured_variant.perspective_table[2799], 4682);
}

TEST(Prepare, FlatFrameHasSpareBytesAndStartsBlack)
{
    boot_renderer_test();
    // Leave garbage where the block will be taken.
    std::uint8_t* const top = get_high_pool_top();
    std::uint8_t* scratch = nullptr;
    ASSERT_TRUE(high_alloc(66004, scratch));
    std::memset(scratch, 0xAA, 66004);
    set_high_pool_top(top);

    prepare_flat_renderer();
    EXPECT_EQ(fill_target.target_frame_buffer, top + 600);
    EXPECT_EQ(get_high_pool_top(), top + 66004);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(fill_target.target_frame_buffer[i], 0) << i;
    EXPECT_EQ(flat_variant.perspective_table[1996], 6566);
}

TEST(Prepare, ObjectBuffersComeInOrderWithOneRecordPerFace)
{
    boot_renderer_test();
    std::uint8_t* const top = get_high_pool_top();
    RendererVariant& v = flat_variant;
    v.directory_cursor = 0;
    allocate_object_buffers(v, builtin_meshes.mesh_ef);
    const std::uint32_t faces = 296, vertices = 160;
    EXPECT_EQ(builtin_meshes.mesh_ef.face_normals, top);
    EXPECT_EQ(builtin_meshes.mesh_ef.vertex_normals, top + 6 * faces);
    EXPECT_EQ(builtin_meshes.mesh_ef.projected_vertices, top + 6 * faces + 6 * vertices);
    EXPECT_EQ(builtin_meshes.mesh_ef.shade_bytes, top + 6 * faces + 12 * vertices);
    std::uint8_t* const records = top + 6 * faces + 12 * vertices + 6 * faces;
    EXPECT_EQ(v.directory_used, faces);
    for (std::uint32_t f = 0; f < faces; ++f) ASSERT_EQ(v.face_directory[f], records + f * flat_face_record_size) << f;
    EXPECT_EQ(get_high_pool_top(), records + faces * flat_face_record_size);
}

}  // namespace
