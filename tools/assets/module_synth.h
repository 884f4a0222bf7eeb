// Small deterministic signal toolkit for the module's samples. Only +, -, *, / and
// floor on doubles, always in the same order, so every machine makes the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr double pi = 3.14159265358979323846;

// sin(2 pi turns), by range reduction and an odd polynomial.
double sine_turns(double turns);
// e^x for the modest ranges envelopes need.
double exponential(double x);
double soft_clip(double x);  // x / (1 + |x|), scaled to meet 1 at 1

class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    double next();  // uniform in [-1, 1)
private:
    std::uint32_t state_;
};

// One-pole low-pass with a coefficient from a cut-off in Hz.
class OnePole {
public:
    void set(double cutoff_hz, double rate);
    double low(double x)
    {
        y_ += a_ * (x - y_);
        return y_;
    }
    double high(double x) { return x - low(x); }

private:
    double a_ = 1.0, y_ = 0.0;
};

// Two-pole resonator (band-pass, unit gain at its centre) for formants and tuned noise.
class Resonator {
public:
    void set(double centre_hz, double bandwidth_hz, double rate);
    double process(double x);

private:
    double b1_ = 0, b2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

// Scales so the largest magnitude becomes `peak` (of 127) and rounds to signed bytes.
// The length is padded to an even count with zeros.
std::vector<std::int8_t> to_bytes(const std::vector<double>& signal, int peak);

// A band-limited single cycle of `length` samples: harmonic k (1..) with amplitude
// amplitudes[k - 1] and sine phase.
std::vector<double> additive_cycle(int length, const std::vector<double>& amplitudes);

}  // namespace synth
