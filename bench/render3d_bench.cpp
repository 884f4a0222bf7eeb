// One frame of each renderer variant with its fill: the figure at the figure part's
// distance and the word at the picture part's. The objects turn by their scripts'
// spins between repetitions, so the figures average over many poses. The two logo
// parts' frames follow their own scripts, one motion step a frame, from start to end
// and again.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "effects/end.h"
#include "effects/logo_parts.h"
#include "platform/platform.h"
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
    // The same 256 poses again and again, so that runs of different lengths average alike.
    std::uint32_t pose = 0;
    for (auto _ : state) {
        const auto turn = static_cast<std::uint16_t>(pose++ % 256);
        builtin_meshes.mesh_d.angles = {static_cast<std::uint16_t>(turn * 5), static_cast<std::uint16_t>(turn * 7),
                                        static_cast<std::uint16_t>(turn * 3)};
        frame_timer.frame_ticks.store(0);
        render_textured_frame();
        benchmark::DoNotOptimize(frame.data());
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
        builtin_meshes.mesh_ef.angles = {static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.x + 10),
                                         static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.y - 10),
                                         static_cast<std::uint16_t>(builtin_meshes.mesh_ef.angles.z - 3)};
    }
    state.counters["faces_drawn"] = flat_variant.visible_count;
}
BENCHMARK(BM_FlatFrameWord)->Unit(benchmark::kMicrosecond);

// Starts the flat variant's object on `script` anew, in the same pool memory each time.
class LogoScript {
public:
    explicit LogoScript(const std::uint8_t* script) : script_(script), pool_top_(get_high_pool_top()) { restart(); }
    ~LogoScript() { set_high_pool_top(pool_top_); }
    // One display frame's motion step; at the script's end it starts again.
    void next_frame(benchmark::State& state)
    {
        frame_timer.frame_ticks.store(1);
        if (flat_variant.motion.state != motion_ended) return;
        state.PauseTiming();
        restart();
        state.ResumeTiming();
    }

private:
    void restart()
    {
        set_high_pool_top(pool_top_);
        begin_logo_part(script_);
        compute_normals(flat_variant, builtin_meshes.mesh_ef);
    }
    const std::uint8_t* script_;
    std::uint8_t* pool_top_;
};

// The picture part's frame: the word on its script, its spans blending with the picture
// below through the recolouring table.
void BM_FlatFrameWordBlended(benchmark::State& state)
{
    prepare_objects();
    static std::vector<std::uint8_t> table = bench_texture();
    const std::vector<std::uint8_t> picture = bench_texture();
    fill_target.target_frame_buffer = flat_frame;
    // The part copies the picture in before each frame; here it is copied once and the
    // spans blend over what the frames before left (the pixel values do not change the
    // work).
    std::memcpy(flat_frame, picture.data(), 64000);
    fill_target.span_blend_table = table.data();
    fill_target.span_mode = SpanMode::blend;
    LogoScript motion(script_e.data());
    std::uint64_t faces = 0;
    for (auto _ : state) {
        render_flat_frame();
        benchmark::DoNotOptimize(flat_frame);
        faces += flat_variant.visible_count;
        motion.next_frame(state);
    }
    fill_target.span_mode = SpanMode::solid;
    state.counters["faces_drawn"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlatFrameWordBlended)->Unit(benchmark::kMicrosecond);

// The end part's frame: the composite of the last frame with the band picture into the
// screen (clearing the frame), then the logo on its script in solid spans.
void BM_EndSceneFrame(benchmark::State& state)
{
    prepare_objects();
    fill_target.target_frame_buffer = flat_frame;
    fill_target.span_mode = SpanMode::solid;
    std::vector<std::uint8_t> bands = bench_texture(), screen(64000);
    for (std::uint8_t& b : bands) b &= 0x60;
    std::uint8_t* const saved = video_memory;
    video_memory = screen.data();
    LogoScript motion(script_f.data());
    std::uint64_t faces = 0;
    RowSpan drawn = all_frame_rows, drawn_before = all_frame_rows;
    for (auto _ : state) {
        end_part::show_and_clear(fill_target.target_frame_buffer, bands.data(), rows_of_either(drawn, drawn_before));
        fill_target.flat_rows_drawn = {};
        render_flat_frame();
        drawn_before = drawn;
        drawn = fill_target.flat_rows_drawn;
        benchmark::DoNotOptimize(screen.data());
        faces += flat_variant.visible_count;
        motion.next_frame(state);
    }
    video_memory = saved;
    state.counters["faces_drawn"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
