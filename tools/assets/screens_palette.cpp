#include "tools/assets/screens_palette.h"

#include <array>

namespace screens_palette {

namespace {

struct Rgb {
    int r, g, b;
};

// Linear ramp between two colours over `steps` entries (both ends included).
void ramp(std::vector<std::uint8_t>& palette, int first, int steps, Rgb from, Rgb to)
{
    for (int i = 0; i < steps; ++i) {
        const int d = steps > 1 ? steps - 1 : 1;
        const std::array<int, 3> c = {from.r + (to.r - from.r) * i / d, from.g + (to.g - from.g) * i / d,
                                      from.b + (to.b - from.b) * i / d};
        for (int k = 0; k < 3; ++k) palette[(first + i) * 3 + k] = static_cast<std::uint8_t>(c[k]);
    }
}

void set(std::vector<std::uint8_t>& palette, int index, Rgb c) { ramp(palette, index, 1, c, c); }

}  // namespace

std::vector<std::uint8_t> make_palette()
{
    std::vector<std::uint8_t> p(768, 0);
    // Dark, cool regions, so the light grey pen reads on every one of them.
    set(p, first_region + 0, {12, 4, 17});  // plum
    set(p, first_region + 1, {6, 5, 21});   // indigo
    set(p, first_region + 2, {3, 10, 20});  // deep sky
    set(p, first_region + 3, {2, 14, 15});  // teal
    set(p, pen, {59, 59, 59});

    set(p, logo_outline, {2, 1, 3});
    set(p, logo_shadow, {1, 1, 5});
    set(p, logo_side, {22, 10, 2});
    set(p, logo_side_far, {13, 5, 1});
    // Golden chrome: a bright sky half fading to amber, a dark horizon, a warm ground half.
    ramp(p, face_first, 30, {63, 62, 54}, {52, 36, 12});
    ramp(p, face_first + 30, 4, {30, 14, 4}, {16, 6, 2});
    ramp(p, face_first + 34, 30, {34, 16, 2}, {63, 56, 26});
    // Bevels: shadowed brown up to a near-white highlight.
    ramp(p, bevel_first, 32, {5, 2, 1}, {42, 22, 5});
    ramp(p, bevel_first + 32, 24, {45, 25, 6}, {63, 54, 30});
    ramp(p, bevel_first + 56, 8, {63, 56, 34}, {63, 63, 60});
    return p;
}

}  // namespace screens_palette
