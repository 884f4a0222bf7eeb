// The window's scaler redraws only the rows whose source rows changed since its last call
// into the same destination, found by itself or as it is told. Whatever it skips must
// equal what a full scale writes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "host/window/sharp_scaler.h"

namespace {

std::vector<std::uint32_t> noise(std::uint32_t seed)
{
    std::vector<std::uint32_t> v(320 * 200);
    for (std::uint32_t& p : v) {
        seed = seed * 1103515245u + 12345u;
        p = seed >> 8;
    }
    return v;
}

// A fresh scaler's picture of `source`, `width` x `height`, in rows of `pitch`.
std::vector<std::uint32_t> full_scale(const std::vector<std::uint32_t>& source, int width, int height, int pitch)
{
    SharpScaler s;
    s.configure(width, height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * height, 0xDEADBEEF);
    s.scale(source, out.data(), pitch);
    return out;
}

TEST(SharpScaler, ChangedRowsRedrawnAsAFullScaleDrawsThem)
{
    // Enlargements by whole factors and fitted sizes in between, with a pitch wider than
    // the picture; each step changes a different set of source rows (one, none, a band
    // at either edge, all of them).
    const struct {
        int width, height;
    } sizes[] = {{320, 200}, {640, 400}, {1280, 800}, {1000, 750}, {333, 211}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const int pitch = size.width + 7;
        SharpScaler scaler, told;
        scaler.configure(size.width, size.height);
        told.configure(size.width, size.height);
        std::vector<std::uint32_t> shown(static_cast<std::size_t>(pitch) * size.height, 0xDEADBEEF);
        std::vector<std::uint32_t> told_shown = shown;
        std::vector<std::uint32_t> source = noise(1);
        SharpScaler::ChangedRows none{};  // a first call draws everything all the same
        scaler.scale(source, shown.data(), pitch);
        told.scale(source, told_shown.data(), pitch, none);
        EXPECT_EQ(shown, full_scale(source, size.width, size.height, pitch));
        EXPECT_EQ(told_shown, shown);

        const std::vector<std::vector<int>> steps = {{57}, {}, {0, 1, 2}, {197, 198, 199}, {}};
        std::uint32_t seed = 2;
        for (const auto& rows : steps) {
            const std::vector<std::uint32_t> fresh = noise(seed++);
            SharpScaler::ChangedRows changed{};
            for (const int y : rows) {
                std::copy_n(fresh.begin() + y * 320, 320, source.begin() + y * 320);
                changed[static_cast<std::size_t>(y)] = true;
            }
            scaler.scale(source, shown.data(), pitch);
            told.scale(source, told_shown.data(), pitch, changed);
            EXPECT_EQ(shown, full_scale(source, size.width, size.height, pitch));
            EXPECT_EQ(told_shown, shown);
        }
        source = noise(99);
        scaler.scale(source, shown.data(), pitch);
        EXPECT_EQ(shown, full_scale(source, size.width, size.height, pitch));
    }
}

TEST(SharpScaler, PixelEdgesBlendByTheirWeightAndWholeFactorsCopy)
{
    // Two colours meeting between source rows 0 and 1, or columns 0 and 1. The blends are
    // worked out by hand per channel, (first x (256 - w) + second x w) >> 8: at 960 rows
    // (factor 5, row 4 falls at 1072/256 of the enlargement, w = 48) and 1000 columns
    // (factor 4, column 3 at 1018/256, w = 250); 1280 columns copy each source column 4 times.
    constexpr std::uint32_t a = 0x00102030, b = 0x00F0E0D0;
    enum class Edge { rows, columns };
    const struct {
        Edge edge;
        int width, height, x, y;
        std::uint32_t expected;
    } cases[] = {
        {Edge::rows, 1280, 960, 0, 3, a},
        {Edge::rows, 1280, 960, 0, 4, 0x003A444E},
        {Edge::rows, 1280, 960, 1279, 4, 0x003A444E},
        {Edge::rows, 1280, 960, 0, 5, b},
        {Edge::columns, 1280, 960, 3, 0, a},
        {Edge::columns, 1280, 960, 4, 0, b},
        {Edge::columns, 1000, 750, 3, 0, 0x00EADBCC},
        {Edge::columns, 1000, 750, 3, 749, 0x00EADBCC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.x << "," << c.y);
        std::vector<std::uint32_t> source(320 * 200, b);
        if (c.edge == Edge::rows) std::fill_n(source.begin(), 320, a);
        for (int y = 0; c.edge == Edge::columns && y < 200; ++y) source[static_cast<std::size_t>(y) * 320] = a;
        const std::vector<std::uint32_t> out = full_scale(source, c.width, c.height, c.width);
        EXPECT_EQ(out[static_cast<std::size_t>(c.y) * c.width + c.x], c.expected);
    }
}

TEST(SharpScaler, AnotherDestinationOrALostOneIsDrawnWhole)
{
    SharpScaler scaler;
    scaler.configure(640, 400);
    const std::vector<std::uint32_t> source = noise(5);
    const std::vector<std::uint32_t> expected = full_scale(source, 640, 400, 640);
    std::vector<std::uint32_t> first(640 * 400), second(640 * 400, 1);
    scaler.scale(source, first.data(), 640);
    scaler.scale(source, second.data(), 640);  // same source, new destination
    EXPECT_EQ(second, expected);
    std::fill(second.begin(), second.end(), 2u);
    scaler.redraw_all();
    scaler.scale(source, second.data(), 640);  // same destination, its pixels lost
    EXPECT_EQ(second, expected);
    // Told that no row changed, as after a lost picture or into another destination.
    const SharpScaler::ChangedRows none{};
    std::fill(second.begin(), second.end(), 3u);
    scaler.redraw_all();
    scaler.scale(source, second.data(), 640, none);
    EXPECT_EQ(second, expected);
    std::fill(first.begin(), first.end(), 4u);
    scaler.scale(source, first.data(), 640, none);
    EXPECT_EQ(first, expected);
}

}  // namespace
