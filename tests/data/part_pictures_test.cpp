// Our pictures for the 3D parts, as the show reads them.
#include <algorithm>
#include <array>
#include <numeric>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/textures.h"
#include "data/assets.h"
#include "tests/support/machine_fixture.h"

namespace {

// "RIX3", width 320 and height 200 (16-bit little-endian), AFh, 00h.
constexpr std::array<std::uint8_t, 10> header{'R', 'I', 'X', '3', 0x40, 0x01, 200, 0, 0xAF, 0};

TEST(ScenePictures, ChinIsAWholeColourfulPictureWithABlackFirstEntry)
{
    const std::string chin = read_file(std::string(VOMPA_SOURCE_DIR) + "/data/chin");
    ASSERT_EQ(chin.size(), 64778u);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), chin.begin(),
                           [](std::uint8_t h, char c) { return h == std::uint8_t(c); }));
    for (std::size_t i = 10; i < 778; ++i) ASSERT_LE(std::uint8_t(chin[i]), 63) << "palette byte " << i - 10;
    // Row 0 of the picture part is colour 0: it must be black.
    EXPECT_EQ(chin.substr(10, 3), std::string(3, '\0'));
    const std::set<char> used(chin.begin() + 778, chin.end());
    EXPECT_GE(used.size(), 200u) << "a detailed picture uses most of its palette";
}

TEST(ScenePictures, NebulaIsDarkInTextureBsColoursWithBrightCores)
{
    ASSERT_EQ(asset_nebula.size(), 64778u);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), asset_nebula.begin()));
    EXPECT_TRUE(std::equal(textures.palette_b, textures.palette_b + 768, asset_nebula.begin() + 10));
    // palette_b climbs from black to white, so an index is a brightness.
    const auto pixels = asset_nebula.subspan(778);
    const std::uint64_t sum = std::accumulate(pixels.begin(), pixels.end(), std::uint64_t{0});
    EXPECT_LT(sum / pixels.size(), 80u) << "dark enough for the figure to stand out";
    EXPECT_GE(*std::max_element(pixels.begin(), pixels.end()), 200) << "bright cores and stars";
}

}  // namespace
