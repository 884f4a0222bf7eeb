// One frame of each of the first two effects, timed one frame per repetition so that the
// median and the 99th percentile are those of single frames.
#include <algorithm>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/fixed_math.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/landscape.h"
#include "effects/prism.h"
#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::uint8_t>& bench_texture()
{
    static std::vector<std::uint8_t> texture = [] {
        std::vector<std::uint8_t> t(65536);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
        return t;
    }();
    return texture;
}

std::vector<std::uint8_t>& bench_palette()
{
    static std::vector<std::uint8_t> palette = [] {
        std::vector<std::uint8_t> p(768);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37) & 63);
        return p;
    }();
    return palette;
}

double percentile_99(const std::vector<double>& values)
{
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void prepare_tables()
{
    build_sine_table();
    textures.texture_a = bench_texture().data();
    textures.palette_a = bench_palette().data();
}

// Floor, prism, copy to the screen and clear, as in the frame loop.
void BM_prism_frame(benchmark::State& state)
{
    prepare_tables();
    std::vector<std::uint8_t> frame(prism::frame_buffer_size), screen(64000);
    prism::prism_state = {};
    prism::prism_state.prism_depth_offset = -20;
    for (auto _ : state) {
        prism::draw_floor(frame.data());
        prism::draw_prism(frame.data());
        std::memcpy(screen.data(), frame.data(), 64000);
        std::memset(frame.data(), 0, 320 * prism::floor_first_row);
        benchmark::DoNotOptimize(screen.data());
        prism::prism_state.prism_angle = static_cast<std::uint16_t>(prism::prism_state.prism_angle + 4);
        prism::prism_state.floor_scroll = static_cast<std::uint8_t>(prism::prism_state.floor_scroll + 5);
    }
}

// The floor alone, its scroll moving as in the frame loop (the angle stays 0 there).
void BM_prism_floor(benchmark::State& state)
{
    prepare_tables();
    std::vector<std::uint8_t> frame(prism::frame_buffer_size);
    prism::prism_state = {};
    for (auto _ : state) {
        prism::draw_floor(frame.data());
        benchmark::DoNotOptimize(frame.data());
        prism::prism_state.floor_scroll = static_cast<std::uint8_t>(prism::prism_state.floor_scroll + 5);
    }
}

// The prism alone, turning as in the frame loop.
void BM_prism_faces(benchmark::State& state)
{
    prepare_tables();
    std::vector<std::uint8_t> frame(prism::frame_buffer_size);
    prism::prism_state = {};
    prism::prism_state.prism_depth_offset = -20;
    for (auto _ : state) {
        prism::draw_prism(frame.data());
        benchmark::DoNotOptimize(frame.data());
        prism::prism_state.prism_angle = static_cast<std::uint16_t>(prism::prism_state.prism_angle + 4);
    }
}

// Copy to the screen, clear, window copy, render and drift, as in the frame loop.
void BM_landscape_frame(benchmark::State& state)
{
    prepare_tables();
    std::vector<std::uint8_t> table(65536), map(landscape::map_bytes), window(landscape::window_bytes);
    std::vector<std::uint8_t> frame(landscape::frame_bytes), screen(64000);
    landscape::build_projection_table(table.data());
    landscape::build_height_map(map.data(), textures.texture_a, textures.palette_a);
    const landscape::LandscapeState& s = landscape::landscape_state;
    for (auto _ : state) {
        std::memcpy(screen.data(), frame.data(), 64000);
        std::memset(frame.data(), 0, 320 * prism::floor_first_row);
        landscape::copy_view_window(window.data(), map.data(), s.window_row, s.window_col);
        landscape::render_landscape(frame.data(), window.data(), table.data());
        landscape::advance_drift();
        benchmark::DoNotOptimize(screen.data());
    }
}

// The landscape's dots alone, over the show's own height map: whether a dot shows depends
// on how smooth the ground is.
void BM_landscape_render(benchmark::State& state)
{
    boot_test_machine();
    init_colour_cache();
    build_sine_table();
    precalc_textures();
    std::vector<std::uint8_t> table(65536), map(landscape::map_bytes), window(landscape::window_bytes);
    std::vector<std::uint8_t> frame(landscape::frame_bytes);
    landscape::build_projection_table(table.data());
    landscape::build_height_map(map.data(), textures.texture_a, textures.palette_a);
    landscape::landscape_state = {};
    const landscape::LandscapeState& s = landscape::landscape_state;
    for (auto _ : state) {
        landscape::copy_view_window(window.data(), map.data(), s.window_row, s.window_col);
        landscape::render_landscape(frame.data(), window.data(), table.data());
        landscape::advance_drift();
        benchmark::DoNotOptimize(frame.data());
    }
}

}  // namespace

BENCHMARK(BM_landscape_render)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_prism_frame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2000)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", percentile_99);
BENCHMARK(BM_prism_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_prism_faces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_landscape_frame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2000)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", percentile_99);
