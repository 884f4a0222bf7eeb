// The previews a drag along the timeline shows: every 10th retrace's exact screen, kept
// compressed, handed over by the child that maps the show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "host/session/part_map_child.h"
#include "host/session/preview_store.h"
#include "support/crc32.h"
#include "support/gzip_file.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/show_trace.h"

namespace {

using Screen = std::array<std::uint8_t, PreviewStore::pixel_bytes>;
using Dac = std::array<std::uint8_t, PreviewStore::dac_bytes>;

// One pixel differs from the fill, at a place that also depends on the value, so a comparison
// notices a single lost or moved pixel. screen_of(2) is all 2 except pixel 2, which is 3.
Screen screen_of(std::uint8_t value)
{
    Screen s;
    s.fill(value);
    s[value] = static_cast<std::uint8_t>(value + 1);
    return s;
}

TEST(PreviewStore, KeepsEveryTenthRetraceExactlyAndSharesHeldPictures)
{
    PreviewStore store;
    Dac dac{};
    for (std::int64_t f = 1; f <= 95; ++f) {
        dac[0] = static_cast<std::uint8_t>(f / 30);  // the palette changes twice
        // Pixels change every 20 retraces and the palette every 30, so kept neighbours can share
        // one without the other: 20 and 30 have the same pixels but different palettes, while 40
        // and 50 share both.
        store.add(f, screen_of(static_cast<std::uint8_t>(f / 20)), dac);
    }
    EXPECT_EQ(store.size(), 9u) << "retraces 10 to 90";
    // Retrace 90 is already kept, so this late 80 must be refused. The loop below also finds the
    // first picture of 80 still in place.
    store.add(80, screen_of(9), dac);
    EXPECT_EQ(store.size(), 9u) << "never out of order";
    struct Case {
        std::int64_t asked, nearest;
    };
    // A tie goes to the earlier retrace, so 15 gives 10 and 16 gives 20. Requests before the first
    // or after the last kept retrace give that end.
    for (const Case c : {Case{1, 10}, Case{14, 10}, Case{15, 10}, Case{16, 20}, Case{89, 90}, Case{500, 90}})
        EXPECT_EQ(store.nearest(c.asked), c.nearest) << c.asked;
    Screen pixels{};
    Dac got{};
    // Unlike nearest, picture does not round, so a caller with an arbitrary retrace has to ask
    // nearest first.
    EXPECT_FALSE(store.picture(15, pixels, got)) << "only the kept retraces";
    for (std::int64_t f = 10; f <= 90; f += 10) {
        ASSERT_TRUE(store.picture(f, pixels, got)) << f;
        EXPECT_EQ(pixels, screen_of(static_cast<std::uint8_t>(f / 20))) << f;
        EXPECT_EQ(got[0], f / 30) << f;
    }
    const std::optional<PreviewStore> back = PreviewStore::decode(store.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), store.size());
    // Equal sizes show that the shared pictures are still shared after decoding.
    EXPECT_EQ(back->bytes(), store.bytes());
    ASSERT_TRUE(back->picture(50, pixels, got));
    EXPECT_EQ(pixels, screen_of(2));
    // Held pictures (here 2 or 3 retraces in a row) are stored once: 7 different screens.
    EXPECT_LT(store.bytes(), 7 * 1000u);
    const std::string bytes = store.encode();
    // A shortened store is refused as a whole, even with just its last byte gone, rather than
    // decoded in part.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{7}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(PreviewStore::decode(bytes.substr(0, cut))) << "cut at " << cut;
}

// The child maps the whole show with the card and hands over a preview of every 10th
// retrace in graphics: each is the screen the stored run shows there.
TEST(PreviewStore, TheMappingChildsPreviewsAreTheStoredShowsScreens)
{
    TemporaryFolder folder;
    for (const char* name : {"vompa.mod", "chin"})
        folder.write(name, read_file(VOMPA_SOURCE_DIR "/data/" + std::string(name)));
    std::string stored;
    ASSERT_TRUE(read_gzip_file(VOMPA_SOURCE_DIR "/tests/show/golden/with_card_trace.txt.gz", stored));
    std::map<std::int64_t, TraceLine> by_frame;
    for (const TraceLine& line : parse_trace(stored)) by_frame[line.frame] = line;

    // Set before the child starts, so that the child runs with this card.
    const ScopedVariable card("ULTRASND", "240,1,1,5");
    HostOptions options;
    PartMapChild child;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.start(options, true));
    std::optional<PartMap> map;
    // Only the 5 ms sleeps are counted, so the limit is at least two minutes of waiting. A child
    // that reports failure ends the test at once.
    for (int waited = 0; !map && waited < 120'000; waited += 5) {
        bool failed = false;
        map = child.poll(failed);
        ASSERT_FALSE(failed);
        if (!map) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(map);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Taken only after poll has returned the map.
    const std::optional<PreviewStore> previews = child.take_previews();
    ASSERT_TRUE(previews);
    std::printf("previews: %zu in %.2f MiB, mapped with them in %.2f s\n", previews->size(),
                static_cast<double>(previews->bytes()) / (1024 * 1024), seconds);
    EXPECT_LT(previews->bytes(), 32u << 20);
    std::size_t in_graphics = 0;
    // Mode 0x13 is the VGA's 320x200 graphics mode with 256 colours. Text mode retraces get no
    // preview, so they are left out of the expected count.
    for (const auto& [frame, line] : by_frame) in_graphics += line.mode == 0x13 && frame % 10 == 0;
    EXPECT_EQ(previews->size(), in_graphics);
    Screen pixels{};
    Dac dac{};
    std::size_t checked = 0;
    for (std::int64_t f = 10; f <= map->last_frame; f += 10) {
        const auto line = by_frame.find(f);
        ASSERT_NE(line, by_frame.end()) << f;
        if (line->second.mode != 0x13) continue;
        ASSERT_TRUE(previews->picture(f, pixels, dac)) << f;
        // The trace holds checksums rather than screens, so pixels and palette are each compared
        // by CRC.
        ASSERT_EQ(crc32(pixels), line->second.pixels) << "retrace " << f;
        ASSERT_EQ(crc32(dac), line->second.dac) << "retrace " << f;
        ++checked;
    }
    // Every preview was compared: one in text mode or past the map's last frame would make the
    // store larger than this count.
    EXPECT_EQ(checked, previews->size());
}

}  // namespace
