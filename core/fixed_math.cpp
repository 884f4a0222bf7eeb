#include "core/fixed_math.h"

FixedMathState fixed_math;

namespace {

// 2.30 fixed point: 1.0 is 2^30.
constexpr std::int32_t one_2_30 = 1 << 30;
// One angle step in 2.30, a hair below 2 pi / 4096.
constexpr std::int32_t angle_step_2_30 = 1647094;

constexpr std::array<std::uint8_t, 16> square_digits = {0,  1,  4,   9,   16,  25,  36,  49,
                                                        64, 81, 100, 121, 144, 169, 196, 225};

}  // namespace

std::int32_t taylor_term(int n, std::int32_t x)
{
    std::int32_t p = one_2_30;
    for (int i = 0; i < n; ++i) p = static_cast<std::int32_t>((static_cast<std::int64_t>(p) * x) >> 30);
    // 13! does not fit in 32 bits; the quotient is 0 for every argument used either way.
    std::int64_t factorial = 1;
    for (int k = 2; k <= n; ++k) factorial *= k;
    return static_cast<std::int32_t>(p / factorial);
}

void build_sine_table()
{
    auto& t = fixed_math.sine_table;
    for (int i = 0; i <= 512; ++i) {
        const std::int32_t x = i * angle_step_2_30;
        std::int32_t sin_acc = x;
        std::int32_t cos_acc = one_2_30;
        for (int n = 2; n <= 13; ++n) {
            const std::int32_t term = taylor_term(n, x);
            switch (n % 4) {
            case 2: cos_acc -= term; break;
            case 3: sin_acc -= term; break;
            case 0: cos_acc += term; break;
            case 1: sin_acc += term; break;
            }
        }
        const std::int32_t sin16 = sin_acc >> 14;  // 2.30 to 16.16
        const std::int32_t cos16 = cos_acc >> 14;
        // The eighth turn is mirrored into the whole table; where two writes meet, the
        // later one stays.
        t[i] = sin16;
        t[1024 + i] = cos16;
        t[4096 + i] = sin16;
        t[2048 - i] = sin16;
        t[1024 - i] = cos16;
        if (i != 0) t[5120 - i] = cos16;
        t[4096 - i] = -sin16;
        t[3072 - i] = -cos16;
        t[2048 + i] = -sin16;
        t[3072 + i] = -cos16;
    }
}

std::int32_t mul_sin(std::int32_t value, std::uint32_t angle)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * fixed_math.sine_table[angle & 4095];
    return static_cast<std::int32_t>(product >> 16);
}

std::uint32_t isqrt(std::uint32_t n)
{
    // Leading non-zero byte and its position.
    int k = 3;
    while (k > 0 && ((n >> (8 * k)) & 0xFF) == 0) --k;
    const std::uint32_t leading = (n >> (8 * k)) & 0xFF;

    std::uint32_t r = 15;
    for (std::uint32_t i = 0; i < square_digits.size(); ++i) {
        if (square_digits[i] == leading) {
            r = i;
            break;
        }
        if (square_digits[i] > leading) {
            r = i - 1;
            break;
        }
    }
    std::uint32_t rem = leading - r * r;

    // Each further byte brings one more base-16 digit of the root.
    for (int j = k - 1; j >= 0; --j) {
        rem = rem * 256 + ((n >> (8 * j)) & 0xFF);
        std::uint32_t d = rem / (32 * r);
        while (d * (32 * r + d) > rem) --d;
        rem -= d * (32 * r + d);
        r = 16 * r + d;
    }
    return r;
}
