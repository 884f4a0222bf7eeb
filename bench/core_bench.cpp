// Start-up's precalculation steps 5 to 8 on a freshly booted machine, together and each
// on its own. The boot and the steps a timed step depends on run outside the timing; the
// iteration counts are fixed because a step that costs next to nothing would otherwise
// make the library repeat the untimed boot without end.
#include <benchmark/benchmark.h>

#include "core/fixed_math.h"
#include "core/palette.h"
#include "core/textures.h"
#include "render3d/renderer.h"
#include "show/show_main.h"
#include "tests/support/machine_fixture.h"

namespace {

void prepare(benchmark::State& state, void (*before)())
{
    state.PauseTiming();
    boot_test_machine();
    if (before) before();
    state.ResumeTiming();
}

void through_step_5() { init_tables(); }
void through_step_6()
{
    init_tables();
    precalc_textures();
}
void through_step_7()
{
    through_step_6();
    prepare_textured_renderer();
}

void BM_StartUpSteps5To8(benchmark::State& state)
{
    for (auto _ : state) {
        prepare(state, nullptr);
        init_tables();
        precalc_textures();
        prepare_textured_renderer();
        build_blend_table();
        benchmark::DoNotOptimize(colour_tables.blend_table[65535]);
    }
}

void BM_Step5InitTables(benchmark::State& state)
{
    for (auto _ : state) {
        prepare(state, nullptr);
        init_tables();
        benchmark::DoNotOptimize(fixed_math.sine_table[1000]);
    }
}

void BM_Step6PrecalcTextures(benchmark::State& state)
{
    for (auto _ : state) {
        prepare(state, through_step_5);
        precalc_textures();
        benchmark::DoNotOptimize(textures.texture_b[65535]);
    }
}

void BM_Step7PrepareTexturedRenderer(benchmark::State& state)
{
    for (auto _ : state) {
        prepare(state, through_step_6);
        prepare_textured_renderer();
    }
}

void BM_Step8BuildBlendTable(benchmark::State& state)
{
    for (auto _ : state) {
        prepare(state, through_step_7);
        build_blend_table();
        benchmark::DoNotOptimize(colour_tables.blend_table[65535]);
    }
}

void BM_BuildSineTable(benchmark::State& state)
{
    for (auto _ : state) {
        build_sine_table();
        benchmark::DoNotOptimize(fixed_math.sine_table[1000]);
    }
}

}  // namespace

BENCHMARK(BM_StartUpSteps5To8)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Step5InitTables)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Step6PrecalcTextures)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Step7PrepareTexturedRenderer)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Step8BuildBlendTable)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BuildSineTable)->Unit(benchmark::kMicrosecond);
