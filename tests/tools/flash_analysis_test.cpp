// The flash rules on small synthetic picture sequences: rate, area, contrast, the darker
// state and saturated red.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/flash/flash_analysis.h"

namespace {

constexpr int width = 40, height = 30;
constexpr double rate = 60;

struct Colour {
    std::uint8_t r, g, b;
};

struct FlashCase {
    std::string name;
    double hertz;  // full cycles (two transitions) a second
    Colour a, b;   // the two states
    int rows;      // rows from the top that flash; the rest stays at `a`
    bool over;     // above the threshold in the seconds of the flash
    bool red;      // counted as red flashes
};

std::vector<FlashCase> cases()
{
    const Colour black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128}, grey2{140, 140, 140};
    const Colour pale{247, 247, 247}, red{255, 0, 0};
    return {
        {"two hertz over the whole picture", 2, black, white, height, false, false},
        {"four hertz over the whole picture", 4, black, white, height, true, false},
        {"ten hertz over a tenth of the picture", 10, black, white, height / 10, false, false},
        {"ten hertz over half the picture", 10, black, white, height / 2, true, false},
        {"ten hertz in low contrast", 10, grey, grey2, height, false, false},
        {"ten hertz with the darker state above 0.80", 10, pale, white, height, false, false},
        {"ten hertz of saturated red", 10, black, red, height, true, true},
    };
}

// `seconds` of pictures, square waves starting in state a.
flash::FlashAnalyser analyse(const FlashCase& c, int seconds)
{
    flash::FlashAnalyser analyser(width, height, rate);
    std::vector<std::uint8_t> picture(width * height * 3);
    for (int i = 0; i < seconds * static_cast<int>(rate); ++i) {
        const bool second_state = static_cast<int>(i * 2 * c.hertz / rate) % 2 == 1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour col = second_state && y < c.rows ? c.b : c.a;
                std::uint8_t* p = &picture[static_cast<std::size_t>((y * width + x) * 3)];
                p[0] = col.r;
                p[1] = col.g;
                p[2] = col.b;
            }
        analyser.add_picture(picture);
    }
    return analyser;
}

TEST(FlashAnalysis, FollowsTheGeneralAndRedThresholds)
{
    for (const FlashCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const flash::FlashAnalyser analyser = analyse(c, 3);
        ASSERT_EQ(analyser.seconds().size(), 3u);
        // The first second holds the flash's start; the later ones are a whole second each.
        for (std::size_t s = 1; s < 3; ++s) {
            const flash::FlashSecond& second = analyser.seconds()[s];
            EXPECT_EQ(second.over_threshold(), c.over) << "second " << s;
            const double counted = c.red ? second.red_flashes : second.general_flashes;
            if (c.over) { EXPECT_GE(counted, c.hertz - 0.5) << "second " << s; }
            if (c.red) {
                EXPECT_GT(second.red_area, 0.25);
            } else {
                EXPECT_EQ(second.red_flashes, 0.0);
            }
        }
    }
}

TEST(FlashAnalysis, CountsTheFlashesAndTheAreaOfEachSecond)
{
    const FlashCase half{"six hertz over half", 6, {0, 0, 0}, {255, 255, 255}, height / 2, true, false};
    const flash::FlashAnalyser analyser = analyse(half, 2);
    const flash::FlashSecond& s = analyser.seconds()[1];
    EXPECT_DOUBLE_EQ(s.general_flashes, 6.0);
    EXPECT_NEAR(s.general_area, 0.6, 0.11);  // the patches that hold the flashing rows
    EXPECT_GT(s.general_area, 0.25);
}

TEST(FlashAnalysis, LuminanceAndRedOfColours)
{
    EXPECT_DOUBLE_EQ(flash::relative_luminance(0, 0, 0), 0.0);
    EXPECT_NEAR(flash::relative_luminance(255, 255, 255), 1.0, 1e-12);
    EXPECT_NEAR(flash::relative_luminance(0, 255, 0), 0.7152, 1e-12);
    EXPECT_NEAR(flash::relative_luminance(128, 128, 128), 0.2158605, 1e-4);
    EXPECT_NEAR(flash::red_measure(255, 0, 0), 320.0, 1e-9);
    EXPECT_EQ(flash::red_measure(255, 255, 255), 0.0);  // not saturated
    EXPECT_EQ(flash::red_measure(255, 200, 0), 0.0);    // orange: R/(R+G+B) under 0.8 in linear light
}

TEST(FlashAnalysis, RefusesSizesAndRatesItCannotFollow)
{
    EXPECT_THROW(flash::FlashAnalyser(0, 10, 60), std::invalid_argument);
    EXPECT_THROW(flash::FlashAnalyser(10, 10, 240), std::invalid_argument);
    flash::FlashAnalyser analyser(4, 4, 60);
    const std::array<std::uint8_t, 3> short_picture{};
    EXPECT_THROW(analyser.add_picture(short_picture), std::invalid_argument);
}

}  // namespace
