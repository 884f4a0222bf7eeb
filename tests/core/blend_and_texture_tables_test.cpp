// The blend table and the texture enlargement, checked against the rules with palettes
// whose nearest colours are known.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/palette.h"
#include "core/textures.h"
#include "data/assets.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

// The nearest colour by the rules, written out plainly: squared distance, first exact
// match, otherwise the last of the closest.
int reference_nearest(const std::array<int, 3>& wanted, const std::uint8_t* palette)
{
    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = palette[3 * i + c] - wanted[c];
            distance += d * d;
        }
        if (distance == 0) return i;
        if (distance <= best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

bool on_64k_boundary(const std::uint8_t* p) { return (reinterpret_cast<std::uintptr_t>(p) & 0xFFFF) == 0; }

class BlendTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        init_colour_cache();
        build_blend_table();
    }
};

TEST_F(BlendTable, AColourMixedWithItselfIsItsDimmedNearest)
{
    ASSERT_TRUE(on_64k_boundary(colour_tables.blend_table));
    for (int i = 0; i < 256; ++i) {
        std::array<int, 3> dimmed{};
        for (int c = 0; c < 3; ++c) {
            const int v = textures.palette_b[3 * i + c];
            dimmed[c] = v > 0 ? v - 1 : 0;
        }
        EXPECT_EQ(colour_tables.blend_table[i * 257], reference_nearest(dimmed, textures.palette_b)) << "colour " << i;
    }
}

TEST_F(BlendTable, EntriesMatchTheWeightedMix)
{
    for (int index = 0; index < 65536; index += 61) {
        const int first = index & 255, second = index >> 8;
        std::array<int, 3> mix{};
        for (int c = 0; c < 3; ++c)
            mix[c] = (180 * textures.palette_b[3 * first + c] + 75 * textures.palette_b[3 * second + c]) / 256;
        EXPECT_EQ(colour_tables.blend_table[index], reference_nearest(mix, textures.palette_b)) << "index " << index;
    }
}

class TextureGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        init_colour_cache();
    }
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(65536, 0xEE);
    std::array<std::uint8_t, 768> palette{};
    std::vector<std::uint8_t> source = std::vector<std::uint8_t>(128 * 128);
};

// Palette entry i is (i AND 63, 20 * (i / 64), 0): within one group of 64 every average of
// two colours is itself a colour of the group, so each match is exact and known.
TEST_F(TextureGenerator, FollowsTheEnlargementRules)
{
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<std::uint8_t>(i & 63);
        palette[3 * i + 1] = static_cast<std::uint8_t>(20 * (i / 64));
    }
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            source[y * 128 + x] = static_cast<std::uint8_t>(64 + ((7 * x + 13 * y + x * y) & 63));
    generate_texture(palette.data(), source.data(), 128, 128, texture.data());

    const auto between = [](int a, int b) { return 64 + ((a & 63) + (b & 63)) / 2; };
    const auto at = [&](int v, int u) { return static_cast<int>(texture[v * 256 + u]); };
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int a = source[y * 128 + x];
            // The successor in storage order; past the last pixel, colour 82.
            const int b = y * 128 + x + 1 < 128 * 128 ? source[y * 128 + x + 1] : 82;
            ASSERT_EQ(at(2 * y, 2 * x), a) << y << "," << x;
            ASSERT_EQ(at(2 * y, 2 * x + 1), between(a, b)) << y << "," << x;
        }
    for (int y = 0; y < 127; ++y)
        for (int u = 0; u < 256; ++u)
            ASSERT_EQ(at(2 * y + 1, u), between(at(2 * y, u), at(2 * y + 2, u))) << y << "," << u;
    for (int u = 0; u < 256; ++u) ASSERT_EQ(at(255, u), at(254, u)) << u;

    // Spelled out for the edges: column 255 pairs a row's last pixel with the next row's
    // first, and the very last pixel with colour 82.
    EXPECT_EQ(at(0, 255), between(source[127], source[128]));
    EXPECT_EQ(at(254, 255), between(source[128 * 128 - 1], 82));
}

TEST_F(TextureGenerator, EqualNeighboursGiveTheFirstIndexOfTheirColour)
{
    for (int i = 0; i < 256; ++i) palette[3 * i] = static_cast<std::uint8_t>(i & 63), palette[3 * i + 2] = 63;
    palette[3 * 5] = 7, palette[3 * 5 + 1] = 7, palette[3 * 5 + 2] = 7;
    palette[3 * 9] = 7, palette[3 * 9 + 1] = 7, palette[3 * 9 + 2] = 7;
    palette[3 * 82] = 7, palette[3 * 82 + 1] = 7, palette[3 * 82 + 2] = 7;
    std::fill(source.begin(), source.end(), 9);
    generate_texture(palette.data(), source.data(), 128, 128, texture.data());
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            // Stored pixels sit at even rows and columns, and row 255 repeats row 254.
            const bool stored = (v % 2 == 0 || v == 255) && u % 2 == 0;
            ASSERT_EQ(texture[v * 256 + u], stored ? 9 : 5) << v << "," << u;
        }
}

TEST(PrecalcTextures, BuildsBothTexturesAndGivesTheCacheEntriesBack)
{
    boot_test_machine();
    init_colour_cache();
    std::uint8_t* const before = get_high_pool_top();
    precalc_textures();
    EXPECT_EQ(get_high_pool_top() - before, 2 * 131072);
    ASSERT_TRUE(on_64k_boundary(textures.texture_a));
    ASSERT_TRUE(on_64k_boundary(textures.texture_b));
    EXPECT_GE(textures.texture_b, textures.texture_a + 65536);

    struct Texture {
        const std::uint8_t* texels;
        StoredPicture source;
    };
    for (const Texture& t : {Texture{textures.texture_a, stored_picture(asset_texture_source_a)},
                             Texture{textures.texture_b, stored_picture(asset_texture_source_b)}}) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) ASSERT_EQ(t.texels[2 * y * 256 + 2 * x], t.source.pixels[y * 128 + x]);
        EXPECT_EQ(std::memcmp(t.texels + 254 * 256, t.texels + 255 * 256, 256), 0);
    }
}

}  // namespace
