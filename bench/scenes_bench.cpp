// The per-frame passes of the three 3D parts over the whole screen, and the picture
// part's one-off recolouring table. The renderer's own frame is measured with the
// renderer.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/palette.h"
#include "effects/end.h"
#include "effects/figure.h"
#include "effects/picture.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(((i + seed) * 2654435761u) >> 24);
    return v;
}

// The figure part's blend of a frame into the screen where none of it settles: the frame
// differs from the background everywhere, so every pixel is looked up.
void BM_figure_blend(benchmark::State& state)
{
    std::vector<std::uint8_t> table = pattern(65536, 1), frame = pattern(64000, 2), screen = pattern(64000, 3),
                              background = pattern(64000, 5);
    figure::SettledGroups settled{};
    colour_tables.blend_table = table.data();
    std::uint8_t* const saved = video_memory;
    video_memory = screen.data();
    for (auto _ : state) {
        figure::blend_into_screen(frame.data(), background.data(), settled);
        benchmark::DoNotOptimize(screen.data());
    }
    video_memory = saved;
}
BENCHMARK(BM_figure_blend);

// The end part's composite: OR, show and clear in one pass.
void BM_end_composite(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(64000), bands = pattern(64000, 4), screen(64000);
    std::uint8_t* const saved = video_memory;
    video_memory = screen.data();
    for (auto _ : state) {
        end_part::show_and_clear(frame.data(), bands.data(), all_frame_rows);
        benchmark::DoNotOptimize(screen.data());
    }
    video_memory = saved;
}
BENCHMARK(BM_end_composite);

// The 8192 nearest-colour searches of the recolouring table, from an empty cache.
void BM_span_blend_table(benchmark::State& state)
{
    std::vector<std::uint8_t> palette = pattern(768, 5);
    for (std::uint8_t& c : palette) c &= 63;
    for (auto _ : state) {
        state.PauseTiming();
        boot_test_machine();
        init_colour_cache();
        state.ResumeTiming();
        picture::build_span_blend_table(palette.data());
    }
}
BENCHMARK(BM_span_blend_table)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
