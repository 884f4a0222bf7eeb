// The window's scaler drawing a whole changed picture, at the sizes a window takes on
// common displays (3 and 4 times across, 1000 x 750 blended both ways).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/window/sharp_scaler.h"

namespace {

void BM_SharpScalerWholePicture(benchmark::State& state)
{
    const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> source(320 * 200);
    std::uint32_t seed = 1;
    for (std::uint32_t& p : source) {
        seed = seed * 1103515245u + 12345u;
        p = seed >> 8;
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SharpScaler scaler;
    scaler.configure(width, height);
    SharpScaler::ChangedRows all;
    all.fill(true);
    for (auto _ : state) {
        scaler.scale(source, out.data(), width, all);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SharpScalerWholePicture)->Args({960, 720})->Args({1280, 960})->Args({1000, 750});

}  // namespace
