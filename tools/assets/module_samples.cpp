#include "tools/assets/module_samples.h"

#include <cmath>

#include "tools/assets/module_synth.h"

namespace {

using synth::exponential;
using synth::sine_turns;

constexpr double rate_c3 = 3579364.0 / 214.0;  // drums and one-shots meant for C-3
constexpr double rate_b3 = 3579364.0 / 113.0;  // cymbals meant for B-3

std::size_t samples_for(double seconds, double rate) { return static_cast<std::size_t>(seconds * rate); }

ModuleSample one_shot(const std::string& name, const std::vector<double>& signal, int peak, std::uint8_t volume)
{
    ModuleSample s;
    s.name = name;
    s.data = synth::to_bytes(signal, peak);
    s.volume = volume;
    return s;
}

// A sound that plays `attack` once and then repeats `loop` forever.
ModuleSample looped(const std::string& name, std::vector<double> attack, const std::vector<double>& loop, int peak,
                    std::uint8_t volume)
{
    if (attack.size() % 2) attack.insert(attack.begin(), 0.0);
    const std::size_t loop_start = attack.size();
    attack.insert(attack.end(), loop.begin(), loop.end());
    ModuleSample s = one_shot(name, attack, peak, volume);
    s.loop_start = static_cast<std::uint32_t>(loop_start);
    s.loop_length = static_cast<std::uint32_t>(s.data.size() - loop_start);
    return s;
}

// Kick: a sine whose pitch falls from about 180 Hz to 46 Hz, with a short click, lightly driven.
std::vector<double> kick()
{
    const std::size_t n = samples_for(0.34, rate_c3);
    std::vector<double> out(n);
    synth::Noise noise(0x1234567u);
    synth::OnePole click_filter;
    click_filter.set(3000.0, rate_c3);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate_c3;
        const double freq = 46.0 + 134.0 * exponential(-t / 0.028);
        phase += freq / rate_c3;
        const double body = sine_turns(phase) * exponential(-t / 0.16) * (t < 0.002 ? t / 0.002 : 1.0);
        const double click = click_filter.low(noise.next()) * exponential(-t / 0.003) * 1.2;
        const double fade = t > 0.30 ? (0.34 - t) / 0.04 : 1.0;
        out[i] = synth::soft_clip(1.6 * (body + click)) * fade;
    }
    return out;
}

// Snare: two detuned body tones and a band of noise with a longer tail.
std::vector<double> snare()
{
    const std::size_t n = samples_for(0.30, rate_c3);
    std::vector<double> out(n);
    synth::Noise noise(0xBEEF01u);
    synth::OnePole low_cut, high_cut;
    low_cut.set(1200.0, rate_c3);
    high_cut.set(7000.0, rate_c3);
    double p1 = 0.0, p2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate_c3;
        const double drop = 1.0 + 0.5 * exponential(-t / 0.01);
        p1 += 190.0 * drop / rate_c3;
        p2 += 330.0 * drop / rate_c3;
        const double body = (0.8 * sine_turns(p1) + 0.45 * sine_turns(p2)) * exponential(-t / 0.045);
        const double hiss = high_cut.low(low_cut.high(noise.next())) * exponential(-t / 0.075) * 1.6;
        const double fade = t > 0.26 ? (0.30 - t) / 0.04 : 1.0;
        out[i] = synth::soft_clip(1.3 * (body + hiss)) * fade;
    }
    return out;
}

// Metallic cymbal source: six square waves at unrelated pitches plus noise, high-passed.
std::vector<double> cymbal(double seconds, double decay, std::uint32_t seed, double brightness)
{
    static constexpr double partials[] = {587.0, 845.0, 1031.0, 1413.0, 1616.0, 2113.0};
    const std::size_t n = samples_for(seconds, rate_b3);
    std::vector<double> out(n);
    synth::Noise noise(seed);
    synth::OnePole hp1, hp2;
    hp1.set(brightness, rate_b3);
    hp2.set(brightness, rate_b3);
    double phase[6] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate_b3;
        double metal = 0.0;
        for (int k = 0; k < 6; ++k) {
            phase[k] += partials[k] * 2.03 / rate_b3;
            metal += (phase[k] - std::floor(phase[k]) < 0.5) ? 1.0 : -1.0;
        }
        const double x = 0.12 * metal + 0.9 * noise.next();
        const double attack = t < 0.001 ? t / 0.001 : 1.0;
        const double fade = t > seconds - 0.02 ? (seconds - t) / 0.02 : 1.0;
        out[i] = hp2.high(hp1.high(x)) * exponential(-t / decay) * attack * fade;
    }
    return out;
}

// Tom: a sine falling by a fifth, for fills; melodic enough to play at several notes.
std::vector<double> tom()
{
    const std::size_t n = samples_for(0.36, rate_c3);
    std::vector<double> out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate_c3;
        phase += (130.0 + 70.0 * exponential(-t / 0.05)) / rate_c3;
        const double fade = t > 0.32 ? (0.36 - t) / 0.04 : 1.0;
        out[i] = synth::soft_clip(1.4 * sine_turns(phase) * exponential(-t / 0.12)) * fade;
    }
    return out;
}

// Harmonic amplitudes of a saw (1/k) rolled off by a low-pass of `cutoff` harmonics.
std::vector<double> saw_spectrum(int harmonics, double cutoff, double square_mix)
{
    std::vector<double> amps(static_cast<std::size_t>(harmonics));
    for (int k = 1; k <= harmonics; ++k) {
        const double roll = 1.0 / (1.0 + (k / cutoff) * (k / cutoff) * (k / cutoff) * (k / cutoff));
        const double saw = 1.0 / k;
        const double square = (k % 2) ? 1.0 / k : 0.0;
        amps[static_cast<std::size_t>(k - 1)] = roll * ((1.0 - square_mix) * saw + square_mix * square);
    }
    return amps;
}

// Bass: 128-sample cycles (C-1 sounds 33 Hz), a filter that closes over the first cycles,
// then the last cycle repeats.
ModuleSample bass()
{
    std::vector<double> attack;
    for (int c = 0; c < 10; ++c) {
        const double cutoff = 8.0 + 18.0 * exponential(-c / 2.5);
        const std::vector<double> cycle = synth::additive_cycle(128, saw_spectrum(48, cutoff, 0.35));
        attack.insert(attack.end(), cycle.begin(), cycle.end());
    }
    const std::vector<double> loop = synth::additive_cycle(128, saw_spectrum(48, 8.0, 0.35));
    return looped("bass", attack, loop, 118, 60);
}

// Sub: a near-sine 128-sample cycle (C-1 sounds 33 Hz) with a little second and third harmonic.
ModuleSample sub_bass()
{
    const std::vector<double> cycle = synth::additive_cycle(128, {1.0, 0.35, 0.12});
    return looped("sub", {}, cycle, 120, 60);
}

// Lead: 32-sample cycles (C-2 sounds 261 Hz), a pulse whose width sweeps over a loop of
// 64 cycles and comes back, so the loop joins without a seam.
std::vector<double> pulse_cycle(double width, int harmonics, double brightness)
{
    std::vector<double> amps(static_cast<std::size_t>(harmonics));
    for (int k = 1; k <= harmonics; ++k) {
        // Fourier series of a pulse of duty `width`: (2 / (k pi)) sin(k pi width), sine phase
        // approximated by keeping the magnitude; the shape changes, the spectrum is what counts.
        const double s = sine_turns(k * width / 2.0);
        amps[static_cast<std::size_t>(k - 1)] =
            (2.0 / (k * synth::pi)) * s / (1.0 + (k / brightness) * (k / brightness));
    }
    return synth::additive_cycle(32, amps);
}

ModuleSample lead()
{
    std::vector<double> attack;
    for (int c = 0; c < 12; ++c) {
        const std::vector<double> cycle = pulse_cycle(0.5, 15, 6.0 + 6.0 * exponential(-c / 4.0));
        attack.insert(attack.end(), cycle.begin(), cycle.end());
    }
    std::vector<double> loop;
    for (int c = 0; c < 64; ++c) {
        const double tri = c < 32 ? c / 32.0 : (64 - c) / 32.0;
        const std::vector<double> cycle = pulse_cycle(0.5 - 0.32 * tri, 15, 6.0);
        loop.insert(loop.end(), cycle.begin(), cycle.end());
    }
    return looped("lead", attack, loop, 118, 56);
}

// Chip: one bright square cycle of 32 samples (C-2 sounds 261 Hz) for arpeggio chords.
ModuleSample chip()
{
    std::vector<double> amps(15, 0.0);
    for (int k = 1; k <= 15; k += 2) amps[static_cast<std::size_t>(k - 1)] = 1.0 / k / (1.0 + (k / 9.0) * (k / 9.0));
    return looped("chip", {}, synth::additive_cycle(32, amps), 100, 40);
}

// Pad: a chord of soft saws in a loop of 8192 samples at 16726 Hz (C-3 gives C4 as the
// root). Every voice makes a whole number of cycles in the loop, detuned pairs included,
// so the loop joins cleanly and the chorus beats once per loop.
ModuleSample pad(const std::string& name, int third_cycles)
{
    constexpr int length = 8192;
    const int voices[] = {128, 127, 129, third_cycles, third_cycles + 1, 192, 191, 256, 257};
    const double levels[] = {1.0, 0.7, 0.7, 0.8, 0.6, 0.8, 0.6, 0.35, 0.3};
    std::vector<double> out(length, 0.0);
    for (int v = 0; v < 9; ++v) {
        const int cycles = voices[v];
        // harmonics kept below 6 kHz and softened (1/k^1.5)
        const int harmonics = static_cast<int>(6000.0 / (rate_c3 * cycles / length));
        for (int k = 1; k <= harmonics; ++k) {
            const double amp = levels[v] / (k * std::sqrt(static_cast<double>(k))) / (1.0 + k * k / 40.0);
            const std::size_t step = static_cast<std::size_t>(k) * static_cast<std::size_t>(cycles);
            const double offset = (v * 0.137 + k * 0.291);  // fixed phases spread the peaks
            for (int i = 0; i < length; ++i)
                out[static_cast<std::size_t>(i)] +=
                    amp *
                    sine_turns(static_cast<double>((step * static_cast<std::size_t>(i)) % length) / length + offset);
        }
    }
    return looped(name, {}, out, 100, 44);
}

// Electric piano: two-operator FM with a decaying index, 64-sample cycles at 16726 Hz
// (C-3 gives C4); harmonic, so after the decay the last two cycles loop quietly.
ModuleSample piano()
{
    constexpr int cycles = 240;
    std::vector<double> attack;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < 64; ++i) {
            const double t = (c * 64 + i) / rate_c3;
            const double index = 0.2 + 2.2 * exponential(-t / 0.12);
            const double tine = 0.25 * exponential(-t / 0.03) * sine_turns(i * 14.0 / 64.0);
            const double mod = index * sine_turns(i / 64.0) + tine;
            attack.push_back(sine_turns(i / 64.0 + mod / (2.0 * synth::pi)) * exponential(-t / 0.40));
        }
    std::vector<double> loop(attack.end() - 128, attack.end());
    attack.resize(attack.size() - 128);
    return looped("piano", attack, loop, 110, 50);
}

// A voice saying "vompa!": a falling glottal buzz through formant resonators that move
// from v through o and m to a closure, a burst and a bright "a".
std::vector<double> voice()
{
    struct Segment {
        double until, f1, f2, f3, loud, hiss;
    };
    static constexpr Segment segments[] = {
        {0.05, 300, 1100, 2400, 0.25, 0.5},   // v
        {0.20, 470, 820, 2600, 1.00, 0.0},    // o
        {0.29, 260, 1000, 2200, 0.45, 0.0},   // m
        {0.33, 260, 1000, 2200, 0.00, 0.0},   // closure
        {0.345, 700, 1500, 2800, 0.00, 1.6},  // p burst
        {0.62, 760, 1220, 2650, 1.00, 0.05},  // a
    };
    const std::size_t n = samples_for(0.62, rate_c3);
    std::vector<double> out(n);
    synth::Noise noise(0x5EED5u);
    synth::Resonator r1, r2, r3, nasal;
    double phase = 0.0, f1 = 300, f2 = 1100, f3 = 2400, loud = 0.0, hiss = 0.0, previous_flow = 0.0, nasality = 0.0;
    nasal.set(250.0, 80.0, rate_c3);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate_c3;
        std::size_t s = 0;
        while (s + 1 < std::size(segments) && t >= segments[s].until) ++s;
        const Segment& g = segments[s];
        // glide towards the segment's targets (about 15 ms)
        const double k = 0.004;
        f1 += (g.f1 - f1) * k;
        f2 += (g.f2 - f2) * k;
        f3 += (g.f3 - f3) * k;
        loud += (g.loud - loud) * (g.loud > loud ? 0.006 : 0.01);
        hiss += (g.hiss - hiss) * 0.05;
        if (i % 16 == 0) {
            r1.set(f1, 90.0, rate_c3);
            r2.set(f2, 110.0, rate_c3);
            r3.set(f3, 160.0, rate_c3);
        }
        const double pitch = t < 0.33 ? 150.0 - 20.0 * t : 190.0 - 90.0 * (t - 0.33);
        phase += pitch / rate_c3;
        // The glottis opens slowly and shuts sharply; the change of that flow, with its kick
        // at each closure, is a source with even harmonics up to the upper formants.
        const double frac = phase - std::floor(phase);
        const double open = frac < 0.45 ? sine_turns(frac / 1.8) : (frac < 0.6 ? (0.6 - frac) / 0.15 : 0.0);
        const double flow = open * open;
        const double src = loud * (flow - previous_flow) * 12.0 + hiss * noise.next() * 0.5;
        previous_flow = flow;
        nasality += ((s == 2 ? 1.0 : 0.0) - nasality) * 0.004;
        const double mouth = 1.0 * r1.process(src) + 0.8 * r2.process(src) + 0.5 * r3.process(src);
        const double y = (1.0 - 0.7 * nasality) * mouth + nasality * 1.2 * nasal.process(src);
        const double fade = t > 0.55 ? (0.62 - t) / 0.07 : 1.0;
        out[i] = y * fade;
    }
    return out;
}

// Riser: a loop of band-passed noise; slid up with a portamento it makes a rising whoosh.
ModuleSample riser()
{
    constexpr std::size_t length = 4096;
    std::vector<double> out(length);
    synth::Noise noise(0xA11CEu);
    synth::Resonator band;
    band.set(2200.0, 1800.0, rate_c3);
    for (std::size_t i = 0; i < length + 512; ++i) {  // run in, then keep the settled part
        const double v = band.process(noise.next());
        if (i >= 512) out[i - 512] = v;
    }
    // cross-fade the last 256 samples into the first so the loop joins
    for (std::size_t i = 0; i < 256; ++i) {
        const double w = i / 256.0;
        out[length - 256 + i] = out[length - 256 + i] * (1.0 - w) + out[i] * w;
    }
    return looped("riser", {}, out, 96, 40);
}

}  // namespace

std::vector<Instrument> make_instruments()
{
    std::vector<Instrument> list;
    list.push_back({"kk", one_shot("kick", kick(), 127, 64)});                                       // 1  C-3
    list.push_back({"sn", one_shot("snare", snare(), 124, 60)});                                     // 2  C-3
    list.push_back({"hh", one_shot("closed hat", cymbal(0.07, 0.018, 0xC105Eu, 5500.0), 110, 40)});  // 3  B-3
    list.push_back({"oh", one_shot("open hat", cymbal(0.40, 0.12, 0x0BE7u, 5000.0), 110, 36)});      // 4  B-3
    list.push_back({"cr", one_shot("crash", cymbal(1.10, 0.45, 0xC2A5Fu, 3000.0), 116, 44)});        // 5  B-3
    list.push_back({"tm", one_shot("tom", tom(), 120, 54)});                                         // 6  C-3
    list.push_back({"bs", bass()});                                                                  // 7  C-1 = 33 Hz
    list.push_back({"sb", sub_bass()});                                                              // 8  C-1 = 33 Hz
    list.push_back({"ld", lead()});                                                                  // 9  C-2 = 261 Hz
    list.push_back({"ch", chip()});                                                                  // 10 C-2 = 261 Hz
    list.push_back({"pm", pad("pad minor", 152)});                                                   // 11 C-3 = C minor
    list.push_back({"pj", pad("pad major", 161)});                                                   // 12 C-3 = C major
    list.push_back({"ep", piano()});                                                                 // 13 C-3 = 261 Hz
    list.push_back({"vo", one_shot("vompa!", voice(), 120, 56)});                                    // 14 C-3
    list.push_back({"rs", riser()});                                                                 // 15 C-3
    return list;
}
