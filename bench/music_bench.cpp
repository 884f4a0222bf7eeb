// The player's cost on the host: one card interrupt of the show's module (voice writes
// through the emulated card, then a sequencer step), and loading the module with its
// sample upload.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "music/card.h"
#include "music/music.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

const std::filesystem::path data_folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

bool boot_and_load()
{
    boot_test_machine();
    if (!low_alloc(transfer_buffer_size, transfer_buffer)) return false;
    pc::fit_gf1(0x240);
    card_settings.card_base_port = 0x240;
    card_settings.card_irq = 5;
    std::filesystem::current_path(data_folder);
    return load_module();
}

void BM_MusicInterrupt(benchmark::State& state)
{
    if (!boot_and_load()) {
        state.SkipWithError("no data/vompa.mod");
        return;
    }
    start_music();
    set_irq_masked(5, true);
    reset_channels();
    for (auto _ : state) music_interrupt();
}
BENCHMARK(BM_MusicInterrupt);

void BM_LoadModule(benchmark::State& state)
{
    for (auto _ : state) {
        if (!boot_and_load()) {
            state.SkipWithError("no data/vompa.mod");
            return;
        }
    }
}
BENCHMARK(BM_LoadModule)->Unit(benchmark::kMillisecond);

}  // namespace
