#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/palette.h"
#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr std::uint32_t entry_size = 12;

// A palette of far-apart colours (green and blue high) with a few chosen entries.
struct TestPalette {
    std::array<std::uint8_t, 768> rgb{};
    TestPalette()
    {
        for (int i = 0; i < 256; ++i) set(i, static_cast<std::uint8_t>(i & 63), 63, 63);
    }
    void set(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        rgb[3 * i] = r;
        rgb[3 * i + 1] = g;
        rgb[3 * i + 2] = b;
    }
};

class ColourCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        boot_test_machine();
        heads_ = get_high_pool_top();
        init_colour_cache();
    }
    // The colours of a bucket's entries from its head on, each as red | green << 8 |
    // blue << 16. Links are offsets from the start of the head block, 0 ending the chain.
    std::vector<std::uint32_t> bucket_colours(const std::array<std::uint8_t, 3>& rgb) const
    {
        const auto word = [](const std::uint8_t* p) {
            return std::uint32_t{p[0]} | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
        };
        const std::uint32_t key = (rgb[2] & 31u) * 1024 + (rgb[1] & 31u) * 32 + (rgb[0] & 31u);
        std::vector<std::uint32_t> colours;
        for (std::uint32_t link = word(heads_ + 4 * key); link != 0 && colours.size() < 8; link = word(heads_ + link))
            colours.push_back(word(heads_ + link + 4));
        return colours;
    }
    std::uint32_t pool_growth() const { return static_cast<std::uint32_t>(get_high_pool_top() - start_top_); }
    void mark_pool() { start_top_ = get_high_pool_top(); }
    std::uint8_t* start_top_ = nullptr;
    std::uint8_t* heads_ = nullptr;
};

TEST_F(ColourCache, TieRulesWithAndWithoutTheCache)
{
    TestPalette p;
    p.set(10, 10, 20, 30);
    p.set(20, 10, 20, 30);  // a duplicate of entry 10
    p.set(30, 40, 0, 0);
    p.set(40, 42, 0, 0);  // as far from (41, 0, 0) as entry 30
    p.set(0, 0, 0, 0);
    struct Case {
        std::array<std::uint8_t, 3> wanted;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, 10},  // exact: the lowest index holding the colour
        {{41, 0, 0}, 40},    // equal non-zero distance: the higher index
        {{0, 0, 1}, 0},      // nearest is entry 0
        {{42, 0, 0}, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search_nearest_colour(c.wanted.data(), p.rgb.data(), 256), c.expected);
        EXPECT_EQ(nearest_colour(c.wanted.data(), p.rgb.data(), 256), c.expected);  // fills the cache
        EXPECT_EQ(nearest_colour(c.wanted.data(), p.rgb.data(), 256), c.expected);  // served by it
    }
}

TEST_F(ColourCache, OnlyTheCountedEntriesAreSearched)
{
    TestPalette p;
    p.set(3, 5, 5, 5);
    p.set(200, 6, 6, 6);
    const std::array<std::uint8_t, 3> wanted = {6, 6, 6};
    EXPECT_EQ(search_nearest_colour(wanted.data(), p.rgb.data(), 256), 200);
    EXPECT_EQ(search_nearest_colour(wanted.data(), p.rgb.data(), 100), 3);
}

TEST_F(ColourCache, ColoursSharingABucketKeepTheirOwnIndex)
{
    TestPalette p;
    p.set(5, 1, 2, 3);
    p.set(6, 33, 2, 3);   // red differs only in bit 5: same bucket
    p.set(7, 1, 34, 35);  // green and blue differ only in bit 5: same bucket
    const std::array<std::uint8_t, 3> a = {1, 2, 3}, b = {33, 2, 3}, c = {1, 34, 35};
    mark_pool();
    EXPECT_EQ(nearest_colour(a.data(), p.rgb.data(), 256), 5);
    EXPECT_EQ(nearest_colour(b.data(), p.rgb.data(), 256), 6);
    EXPECT_EQ(nearest_colour(c.data(), p.rgb.data(), 256), 7);
    EXPECT_EQ(pool_growth(), 3 * entry_size);
    // Each new entry went in front of the bucket's chain.
    EXPECT_EQ(bucket_colours(a), (std::vector<std::uint32_t>{0x23'22'01, 0x03'02'21, 0x03'02'01}));
    // Found again in the chain, in any order, without new entries.
    EXPECT_EQ(nearest_colour(a.data(), p.rgb.data(), 256), 5);
    EXPECT_EQ(nearest_colour(c.data(), p.rgb.data(), 256), 7);
    EXPECT_EQ(nearest_colour(b.data(), p.rgb.data(), 256), 6);
    EXPECT_EQ(pool_growth(), 3 * entry_size);
}

TEST_F(ColourCache, ServesOnePaletteUntilCleared)
{
    TestPalette first, second;
    first.set(1, 20, 20, 20);
    second.set(2, 20, 20, 20);
    const std::array<std::uint8_t, 3> grey = {20, 20, 20};
    EXPECT_EQ(nearest_colour(grey.data(), first.rgb.data(), 256), 1);
    mark_pool();
    // The cache does not know which palette it matched against.
    EXPECT_EQ(nearest_colour(grey.data(), second.rgb.data(), 256), 1);
    EXPECT_EQ(pool_growth(), 0u);
    clear_colour_cache();
    EXPECT_EQ(nearest_colour(grey.data(), second.rgb.data(), 256), 2);
    EXPECT_EQ(pool_growth(), entry_size);
}

TEST_F(ColourCache, InitTakesTheBucketBlockFromTheExtendedPool)
{
    boot_test_machine();
    std::uint8_t* const before = get_high_pool_top();
    init_colour_cache();
    EXPECT_EQ(get_high_pool_top() - before, 131072);
}

TEST(ColourCacheMemory, ARefusedEntryEndsTheProgram)
{
    boot_test_machine({512 * 1024, 131072 + entry_size});
    init_colour_cache();
    TestPalette p;
    const std::array<std::uint8_t, 3> a = {1, 1, 1}, b = {2, 2, 2};
    nearest_colour(a.data(), p.rgb.data(), 256);
    try {
        nearest_colour(b.data(), p.rgb.data(), 256);
        FAIL() << "no exit";
    } catch (const pc::DosExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_NE(console_text().find("Couldn't allocate memory for the program!"), std::string::npos);
}

TEST(ColourCacheMemory, ARefusedBucketBlockEndsTheProgram)
{
    boot_test_machine({512 * 1024, 131071});
    EXPECT_THROW(init_colour_cache(), pc::DosExit);
    EXPECT_NE(console_text().find("Couldn't allocate memory for the program!"), std::string::npos);
}

TEST(SetPalette, WritesTheIndexThenTheComponents)
{
    boot_test_machine();
    const std::array<std::uint8_t, 768> before = pc::machine().vga.dac;
    const std::array<std::uint8_t, 12> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    BusRecorder bus;
    set_palette(16, 4, rgb.data());
    std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{0x3C8, 16}};
    for (std::uint8_t v : rgb) expected.emplace_back(0x3C9, v);
    EXPECT_EQ(bus.writes(), expected);
    const std::array<std::uint8_t, 768>& dac = pc::machine().vga.dac;
    for (int i = 0; i < 768; ++i) {
        if (i >= 48 && i < 60) EXPECT_EQ(dac[i], rgb[i - 48]) << i;
        else EXPECT_EQ(dac[i], before[i]) << i;
    }
}

TEST(SetPalette, CountZeroWritesNothing)
{
    boot_test_machine();
    const std::uint8_t rgb[3] = {1, 2, 3};
    BusRecorder bus;
    set_palette(16, 0, rgb);
    EXPECT_TRUE(bus.accesses.empty());
}

}  // namespace
