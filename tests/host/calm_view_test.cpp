// The calm view: the mean of the last retraces in linear light, exact where the picture
// holds still.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/session/calm_view.h"

namespace {

TEST(CalmView, SrgbRoundTripsAndLinearLight)
{
    for (int v = 0; v < 256; ++v) EXPECT_EQ(linear_to_srgb(srgb_to_linear(static_cast<std::uint8_t>(v))), v) << v;
    EXPECT_EQ(srgb_to_linear(0), 0);
    EXPECT_EQ(srgb_to_linear(255), 65535);
    // Half the light of white is sRGB 188, not 128.
    EXPECT_EQ(linear_to_srgb(32768), 188);
}

TEST(CalmView, BlendsTheLastRetracesAndHoldsAStillPictureExactly)
{
    CalmView calm(3, 3);
    std::array<std::uint8_t, 3> out{};
    const std::array<std::uint8_t, 3> black{0, 0, 0}, white{255, 255, 255}, colour{10, 128, 250};
    // The first picture is shown as it is.
    calm.present(colour, out);
    EXPECT_EQ(out, colour);
    calm.present(colour, out);
    calm.present(colour, out);
    EXPECT_EQ(out, colour);

    calm.reset();
    calm.present(black, out);
    calm.present(white, out);
    EXPECT_EQ(out[0], 188);  // half black, half white in light
    calm.present(black, out);
    EXPECT_EQ(out[0], linear_to_srgb(static_cast<std::uint16_t>(std::lround(65535.0 / 3))));
    // The oldest picture leaves the blend: white, black, white.
    calm.present(white, out);
    EXPECT_EQ(out[0], linear_to_srgb(static_cast<std::uint16_t>(std::lround(65535.0 * 2 / 3))));
    calm.present(white, out);
    calm.present(white, out);
    EXPECT_EQ(out, white);
}

TEST(CalmView, TheFlickerOfTwoRetracesBecomesSteady)
{
    CalmView calm(calm_blend_retraces, 1);
    std::vector<int> shown;
    for (int i = 0; i < 20; ++i) {
        const std::array<std::uint8_t, 1> in{static_cast<std::uint8_t>(i / 2 % 2 ? 255 : 0)};
        std::array<std::uint8_t, 1> out{};
        calm.present(in, out);
        if (i >= calm_blend_retraces) shown.push_back(out[0]);
    }
    // Exact: 0 and 255; blended, it swings far less.
    const auto [low, high] = std::minmax_element(shown.begin(), shown.end());
    EXPECT_GT(*low, 100);
    EXPECT_LT(*high, 240);
}

}  // namespace
