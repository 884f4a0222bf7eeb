#include "tests/render3d/render_support.h"

#include <cstdlib>
#include <cstring>

#include "core/fixed_math.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/figure.h"
#include "support/dac_colour.h"
#include "support/png.h"
#include "tests/support/machine_fixture.h"

void boot_renderer_test()
{
    boot_test_machine();
    build_sine_table();
}

void prepare_figure(std::vector<std::uint8_t>& frame)
{
    init_colour_cache();
    precalc_textures();
    prepare_textured_renderer();
    frame.assign(64000, 0);
    fill_target.target_frame_buffer = frame.data();
    figure::prepare_figure_object();
}

void prepare_logo()
{
    RendererVariant& v = flat_variant;
    v.motion.script_pointer = script_e.data();
    reset_motion(v.motion);
    v.directory_cursor = 0;
    allocate_object_buffers(v, builtin_meshes.mesh_ef);
    step_motion(v.motion, builtin_meshes.mesh_ef);
    decode_face_indices(builtin_meshes.mesh_ef);
    compute_normals(v, builtin_meshes.mesh_ef);
    prepare_flat_renderer();
}

FlatTarget::FlatTarget(std::uint8_t f) : block(66004, f), fill(f)
{
    fill_target.target_frame_buffer = block.data() + 600;
}

std::pair<int, int> FlatTarget::covered(int row) const
{
    int first = -1, end = -1;
    for (int x = 0; x < 320; ++x)
        if (at(x, row) != fill) {
            if (first < 0) first = x;
            end = x + 1;
        }
    return {first, end};
}

void maybe_write_preview(const std::string& name, const std::uint8_t* pixels, const std::uint8_t* palette)
{
    const char* dir = std::getenv("RENDER3D_PREVIEW_DIR");
    if (!dir) return;
    std::vector<std::uint8_t> rgb(64000 * 3);
    for (int i = 0; i < 64000; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = dac_to_8bit(palette[3 * pixels[i] + c]);
    write_png(std::string(dir) + "/" + name, 320, 200, rgb);
}
