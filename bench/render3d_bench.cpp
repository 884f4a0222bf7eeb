// One frame of each renderer variant with its fill: the figure at the figure part's
// distance and the word at the picture part's. The objects turn by their scripts'
// spins between repetitions, so the figures average over many poses.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "render3d/renderer.h"
#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::uint8_t> bench_texture()
{
    std::vector<std::uint8_t> t(65536);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    return t;
}

std::uint8_t* flat_frame = nullptr;  // the flat variant's own frame, with its spare bytes

void prepare_objects()
{
    static bool done = false;
    if (done) return;
    done = true;
    boot_test_machine();
    build_sine_table();
    RendererVariant& t = textured_variant;
    t.directory_cursor = 0;
    t.object_count = 1;
    t.object_table[0] = &builtin_meshes.mesh_d;
    allocate_object_buffers(t, builtin_meshes.mesh_d);
    decode_face_indices(builtin_meshes.mesh_d);
    compute_normals(t, builtin_meshes.mesh_d);
    build_perspective_table(t);

    RendererVariant& f = flat_variant;
    f.directory_cursor = 0;
    allocate_object_buffers(f, builtin_meshes.mesh_ef);
    decode_face_indices(builtin_meshes.mesh_ef);
    compute_normals(f, builtin_meshes.mesh_ef);
    prepare_flat_renderer();
    flat_frame = fill_target.target_frame_buffer;
}

void BM_TexturedFrameFigure(benchmark::State& state)
{
    prepare_objects();
    static std::vector<std::uint8_t> texture = bench_texture();
    fill_target.env_texture = texture.data();
    std::vector<std::uint8_t> frame(64000);
    fill_target.target_frame_buffer = frame.data();
    builtin_meshes.mesh_d.position = {0, 0, 350};
    builtin_meshes.mesh_d.angles = {0, 0, 0};
    for (auto _ : state) {
        frame_timer.frame_ticks.store(0);
        render_textured_frame();
        benchmark::DoNotOptimize(frame.data());
        builtin_meshes.mesh_d.angles = {static_cast<std::uint16_t>(builtin_meshes.mesh_d.angles.x + 5), static_cast<std::uint16_t>(builtin_meshes.mesh_d.angles.y + 7),
                         static_cast<std::uint16_t>(builtin_meshes.mesh_d.angles.z + 3)};
    }
    state.counters["faces_drawn"] = textured_variant.visible_count;
}
BENCHMARK(BM_TexturedFrameFigure)->Unit(benchmark::kMicrosecond);

void BM_FlatFrameWord(benchmark::State& state)
{
    prepare_objects();
    fill_target.target_frame_buffer = flat_frame;
    builtin_meshes.mesh_ef.position = {0, 0, 270};
    builtin_meshes.mesh_ef.angles = {0, 0, 0};
    fill_target.span_mode = SpanMode::solid;
    for (auto _ : state) {
        frame_timer.frame_ticks.store(0);
        render_flat_frame();
        benchmark::DoNotOptimize(fill_target.target_frame_buffer);
        builtin_meshes.mesh_ef.angles = {static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.x + 10), static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.y - 10),
                          static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.z - 3)};
    }
    state.counters["faces_drawn"] = flat_variant.visible_count;
}
BENCHMARK(BM_FlatFrameWord)->Unit(benchmark::kMicrosecond);

}  // namespace
