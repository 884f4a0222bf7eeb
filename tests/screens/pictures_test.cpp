#include <algorithm>
#include <array>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "data/assets.h"

namespace {

void expect_stored_layout(std::span<const std::uint8_t> file, const char* name)
{
    ASSERT_EQ(file.size(), 10u + 768u + 64000u) << name;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIX3") << name;
    const std::array<std::uint8_t, 6> sizes = {64, 1, 200, 0, 0xAF, 0x00};  // 320, 200, AFh, 00h
    EXPECT_TRUE(std::equal(sizes.begin(), sizes.end(), file.begin() + 4)) << name;
    for (std::size_t i = 10; i < 10 + 768; ++i) ASSERT_LT(file[i], 64) << name << " palette byte " << i - 10;
}

}  // namespace

TEST(Pictures, KeepTheStoredLayout)
{
    expect_stored_layout(asset_background, "background");
    expect_stored_layout(asset_overlay, "overlay");
}

// Four large, flat regions in the colours 1 to 4, dark enough under the light grey pen.
TEST(Pictures, BackgroundIsFourLargeDarkRegionsUnderALightPen)
{
    const StoredPicture bg = stored_picture(asset_background);
    EXPECT_EQ(bg.palette[16 * 3 + 0], 59);
    EXPECT_EQ(bg.palette[16 * 3 + 1], 59);
    EXPECT_EQ(bg.palette[16 * 3 + 2], 59);
    std::array<int, 256> uses{};
    for (int i = 0; i < 64000; ++i) ++uses[bg.pixels[i]];
    for (int c = 0; c < 256; ++c) {
        if (c >= 1 && c <= 4) EXPECT_GT(uses[c], 64000 / 8) << "colour " << c;
        else EXPECT_EQ(uses[c], 0) << "colour " << c;
    }
    for (int c = 1; c <= 4; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_LE(bg.palette[c * 3 + k], 24) << "colour " << c;
    // Flat regions, no dither: neighbours along a row rarely differ.
    int changes = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 1; x < 320; ++x) changes += bg.pixels[y * 320 + x] != bg.pixels[y * 320 + x - 1];
    EXPECT_LT(changes, 200 * 8);
}

// The logo is drawn with the background's palette in entries of its own; index 0 lets
// the background through, and the logo spreads over most of the screen.
TEST(Pictures, OverlayIsALargeLogoInItsOwnColours)
{
    const StoredPicture bg = stored_picture(asset_background);
    const StoredPicture overlay = stored_picture(asset_overlay);
    EXPECT_TRUE(std::equal(bg.palette, bg.palette + 768, overlay.palette));
    int left = 320, right = -1, top = 200, bottom = -1, transparent = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t c = overlay.pixels[y * 320 + x];
            if (c == 0) {
                ++transparent;
                continue;
            }
            ASSERT_TRUE(c > 4 && c != 16) << "pixel " << x << "," << y << " uses colour " << int{c};
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GT(transparent, 64000 / 4);
    EXPECT_GE(right - left + 1, 280);
    EXPECT_GE(bottom - top + 1, 140);
}
