#include "render3d/renderer.h"

#include <cstring>

#include "core/memory.h"
#include "core/textures.h"
#include "platform/platform.h"

void prepare_textured_renderer()
{
    build_perspective_table(textured_variant);
    std::uint8_t* const env = align_to_64k(high_alloc_or_exit(131072));
    fill_target.env_texture = env;
    // The filler reads rows and columns 0..127 only: the lower right quarter of texture_b.
    for (std::uint32_t i = 0; i < 65536; ++i) env[i] = textures.texture_b[(i + 0x8080) & 0xFFFF];
}

void prepare_flat_renderer()
{
    // 600 spare bytes before the frame and 1404 after it; the filler's row 200 lands there.
    std::uint8_t* block = high_alloc_or_exit(66004);
    fill_target.target_frame_buffer = block + 600;
    std::memset(fill_target.target_frame_buffer, 0, 64000);
    build_perspective_table(flat_variant);
}
