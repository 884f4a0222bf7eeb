// The card's mixer: seconds of 14-voice output rendered per second of processor time, with
// four looping voices sounding (as the module player leaves them) and ten silent.
// The counter "x_real_time" is that ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/machine.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr std::uint16_t base = 0x240;

pc::Gf1& card() { return *pc::machine().gf1; }

void out(std::uint16_t offset, std::uint8_t v) { card().write(base + offset, v, pc::machine().now); }
void reg8(std::uint8_t r, std::uint8_t v)
{
    out(0x103, r);
    out(0x105, v);
}
void reg16(std::uint8_t r, std::uint16_t v)
{
    out(0x103, r);
    card().write_word(base + 0x104, v, pc::machine().now);
}
void address(std::uint8_t high_reg, std::uint32_t a)
{
    reg16(high_reg, static_cast<std::uint16_t>(a >> 7));
    reg16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
}

void set_up_card()
{
    boot_test_machine();
    pc::fit_gf1(base);
    reg8(0x4C, 0);
    reg8(0x4C, 1);
    reg8(0x0E, 0xCD);
    out(0x000, 0x09);
    reg8(0x4C, 3);
    // Noise-like bytes, so that nothing about the data is special.
    std::uint32_t seed = 12345;
    for (std::uint32_t a = 0; a < 65536; ++a) {
        seed = seed * 1103515245u + 12345u;
        reg16(0x43, static_cast<std::uint16_t>(a));
        reg8(0x44, 0);
        out(0x107, static_cast<std::uint8_t>(seed >> 16));
    }
    constexpr std::uint16_t frequencies[4] = {194, 305, 431, 862};
    constexpr std::uint8_t pans[4] = {3, 12, 5, 10};
    for (std::uint8_t v = 0; v < 4; ++v) {
        const std::uint32_t start = v * 16384u;
        out(0x102, v);
        reg8(0x00, 3);
        address(0x0A, start);
        address(0x02, start + 1000);
        address(0x04, start + 9000);
        reg16(0x01, frequencies[v]);
        reg16(0x09, 0xF880);
        reg8(0x0C, pans[v]);
        reg8(0x0D, 3);
        reg8(0x00, 8);
    }
}

void BM_Gf1FourVoicesOf14(benchmark::State& state)
{
    set_up_card();
    // Rendered in steps of a twentieth of a second, as a host takes it.
    const pc::Time step = pc::master_hz / 20;
    pc::Time now = pc::machine().now;
    pc::Gf1& gf1 = card();
    std::vector<std::int16_t> output;
    double seconds = 0;
    for (auto _ : state) {
        now += step;
        gf1.render_to(now);
        output.clear();
        gf1.take_output(output);
        benchmark::DoNotOptimize(output.data());
        seconds += 0.05;
    }
    state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gf1FourVoicesOf14);

// The same with one register write every microsecond of virtual time, the way the card
// is reached from the processor: each access first renders up to its moment.
void BM_Gf1RenderAtEveryAccess(benchmark::State& state)
{
    set_up_card();
    const pc::Time access = pc::port_access_cost;
    pc::Time now = pc::machine().now;
    pc::Gf1& gf1 = card();
    std::vector<std::int16_t> output;
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50'000; ++i) {
            now += access;
            gf1.write(base + 0x102, 5, now);
        }
        output.clear();
        gf1.take_output(output);
        benchmark::DoNotOptimize(output.data());
        seconds += 0.05;
    }
    state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gf1RenderAtEveryAccess);

}  // namespace
