// What the show asks of the two built-in texture pictures.
#include <gtest/gtest.h>

#include "core/textures.h"
#include "data/assets.h"

namespace {

int brightness(const std::uint8_t* palette, int i) { return palette[3 * i] + palette[3 * i + 1] + palette[3 * i + 2]; }

TEST(TextureSources, AreStoredPicturesOf128By128)
{
    for (const auto& file : {asset_texture_source_a, asset_texture_source_b}) {
        ASSERT_EQ(file.size(), 10u + 768 + 128 * 128);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIX3");
        EXPECT_EQ(file[8], 0xAF);
        EXPECT_EQ(file[9], 0x00);
        const StoredPicture p = stored_picture(file);
        EXPECT_EQ(p.width, 128);
        EXPECT_EQ(p.height, 128);
        for (int i = 0; i < 768; ++i) ASSERT_LE(p.palette[i], 63) << i;
    }
    EXPECT_EQ(textures.palette_a, stored_picture(asset_texture_source_a).palette);
    EXPECT_EQ(textures.palette_b, stored_picture(asset_texture_source_b).palette);
}

// The landscape reads height from brightness, so the relief's colours must brighten as
// they climb; black stays at 0.
TEST(TextureSources, PaletteABrightensWithHeight)
{
    EXPECT_EQ(brightness(textures.palette_a, 0), 0);
    for (int i = 2; i < 256; ++i)
        EXPECT_GE(brightness(textures.palette_a, i), brightness(textures.palette_a, i - 1)) << i;
    EXPECT_GT(brightness(textures.palette_a, 255), 3 * 60);
}

TEST(TextureSources, PaletteBRunsFromBlackToWhite)
{
    EXPECT_EQ(brightness(textures.palette_b, 0), 0);
    EXPECT_EQ(brightness(textures.palette_b, 255), 3 * 63);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(brightness(textures.palette_b, i), brightness(textures.palette_b, i - 1)) << i;
}

}  // namespace
