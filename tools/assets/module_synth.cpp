#include "tools/assets/module_synth.h"

#include <cmath>

namespace synth {

double sine_turns(double turns)
{
    double t = turns - std::floor(turns);  // 0 <= t < 1
    double sign = 1.0;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1.0;
    }
    if (t > 0.25) t = 0.5 - t;      // 0 <= t <= 1/4
    const double x = t * 2.0 * pi;  // 0 <= x <= pi/2
    const double x2 = x * x;
    // Taylor series to x^15: error below 1e-12 on the quarter wave.
    double term = x, sum = x;
    for (int n = 1; n <= 7; ++n) {
        term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sign * sum;
}

double exponential(double x)
{
    // e^x = (e^(x/64))^64, the small power by its series.
    const double y = x / 64.0;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 12; ++n) {
        term = term * y / n;
        sum += term;
    }
    for (int i = 0; i < 6; ++i) sum *= sum;
    return sum;
}

double soft_clip(double x) { return 2.0 * x / (1.0 + (x < 0 ? -x : x)); }

double Noise::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void OnePole::set(double cutoff_hz, double rate)
{
    // a = 1 - e^(-2 pi fc / fs)
    a_ = 1.0 - exponential(-2.0 * pi * cutoff_hz / rate);
}

void Resonator::set(double centre_hz, double bandwidth_hz, double rate)
{
    const double r = exponential(-pi * bandwidth_hz / rate);
    const double w = centre_hz / rate;     // in turns
    b1_ = 2.0 * r * sine_turns(w + 0.25);  // 2 r cos(w)
    b2_ = -r * r;
    // unit gain at the centre: the gain is |1 - b1 e^-jw - b2 e^-2jw|
    const double re = 1.0 - b1_ * sine_turns(w + 0.25) - b2_ * sine_turns(2.0 * w + 0.25);
    const double im = b1_ * sine_turns(w) + b2_ * sine_turns(2.0 * w);
    gain_ = std::sqrt(re * re + im * im);
}

double Resonator::process(double x)
{
    const double y = gain_ * x + b1_ * y1_ + b2_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
}

std::vector<std::int8_t> to_bytes(const std::vector<double>& signal, int peak)
{
    double largest = 0.0;
    for (const double v : signal) largest = std::fmax(largest, std::fabs(v));
    const double scale = largest > 0.0 ? peak / largest : 0.0;
    std::vector<std::int8_t> out;
    out.reserve(signal.size() + 1);
    for (const double v : signal) {
        const double q = std::floor(v * scale + 0.5);
        out.push_back(static_cast<std::int8_t>(q > 127 ? 127 : (q < -128 ? -128 : q)));
    }
    if (out.size() % 2) out.push_back(0);
    return out;
}

std::vector<double> additive_cycle(int length, const std::vector<double>& amplitudes)
{
    std::vector<double> cycle(static_cast<std::size_t>(length), 0.0);
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        if (amplitudes[k] == 0.0) continue;
        for (int i = 0; i < length; ++i)
            cycle[static_cast<std::size_t>(i)] +=
                amplitudes[k] * sine_turns(static_cast<double>(((k + 1) * static_cast<std::size_t>(i)) %
                                                               static_cast<std::size_t>(length)) /
                                           length);
    }
    return cycle;
}

}  // namespace synth
