// The host's panels over the picture (the timeline, the help): their text is large enough,
// legible over the brightest picture of every part, and they keep to their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/session/show_parts.h"
#include "host/window/help_overlay.h"
#include "host/window/overlay_canvas.h"
#include "host/window/timeline_overlay.h"
#include "support/png.h"

namespace {

// Draws the timeline and the help panel into plain pixel buffers at several window sizes and reads
// the result back pixel by pixel. The legibility tests enlarge each stored part picture to the
// window, draw one panel over it and let lowest_contrast judge the text's area. The other tests
// check the time format, the frame rate and the part names. Entry i of the starts belongs to entry
// i of show_part_names and of the pictures, so the three must keep the same order.
const std::vector<std::int64_t> starts{17, 879, 1756, 2181, 2741, 3076, 4481, 6163, 6512, 6951};
constexpr std::int64_t show_end = 10443;

// A stored part picture enlarged to fill the window, nearest neighbour.
std::vector<std::uint32_t> enlarged(const RgbPicture& picture, int w, int h)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division keeps the source row below the picture's height because y < h. With
            // 200 rows in a 480-row window, rows 0 to 2 read row 0 and row 479 reads row 199.
            // Columns work the same way, and the 3 steps over the red, green and blue bytes.
            const std::size_t at =
                (static_cast<std::size_t>(y * picture.height / h) * picture.width + x * picture.width / w) * 3;
            out[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint32_t>(picture.rgb[at] << 16 | picture.rgb[at + 1] << 8 | picture.rgb[at + 2]);
        }
    return out;
}

// The result follows the order of show_part_names. gtest's ASSERT macros need a void function, so
// an unreadable picture is only reported and left out here, and a caller that indexes by part must
// check the count first.
std::vector<RgbPicture> stored_part_pictures()
{
    std::vector<RgbPicture> pictures;
    for (const std::string_view name : show_part_names) {
        std::string file(name);
        std::replace(file.begin(), file.end(), ' ', '-');
        RgbPicture p;
        EXPECT_TRUE(read_png(VOMPA_SOURCE_DIR "/tests/show/golden/" + file + ".png", p)) << file;
        if (p.width > 0) pictures.push_back(std::move(p));
    }
    return pictures;
}

// The lowest contrast between the text colours `inks` and any other pixel of the rows
// [top, bottom): the panel's darkened picture around the letters.
double lowest_contrast(const std::vector<std::uint32_t>& pixels, int w, int left, int right, int top, int bottom,
                       std::initializer_list<std::uint32_t> inks)
{
    // Luminance runs from 0 to 1, so each value starts at the end from which any pixel or ink can
    // move it.
    double darkest_ink = 1, brightest_ground = 0;
    for (const std::uint32_t ink : inks) darkest_ink = std::min(darkest_ink, relative_luminance(ink));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            // Ink is recognised by its exact colour, so a pixel blended from ink and ground would
            // count as ground.
            if (std::find(inks.begin(), inks.end(), p) == inks.end())
                brightest_ground = std::max(brightest_ground, relative_luminance(p));
        }
    // The extremes are paired even if they never touch, so no letter in the area can have less
    // contrast than this.
    return contrast_ratio(darkest_ink, brightest_ground);
}

TEST(Timeline, TextIsATallAsAFortiethOfTheWindowAndLegibleOverEveryPartsPicture)
{
    const std::vector<RgbPicture> pictures = stored_part_pictures();
    // A missing picture would shift the later ones against starts and show_part_names, so the test
    // stops here.
    ASSERT_EQ(pictures.size(), show_part_names.size());
    double lowest = 21;
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{960, 720}, std::pair{1280, 960}, std::pair{1920, 1080}}) {
        const TimelineBar bar = timeline_bar(w, h);
        // Multiplying by 40 avoids rounding: a window 1080 high needs letters of at least 27
        // pixels, one 480 high at least 12.
        EXPECT_GE(glyph_height * bar.text_scale * 40, h) << w << "x" << h;
        for (std::size_t part = 0; part < pictures.size(); ++part) {
            std::vector<std::uint32_t> pixels = enlarged(pictures[part], w, h);
            TimelineView view;
            view.part_starts = starts;
            view.last_frame = show_end;
            view.frame = starts[part] + 10;
            // The pointer rests three parts further on, wrapping at the end, so the current and
            // the hovered part always differ. For part 8 it is (8 + 3) % 10 = 1, frame 884.
            view.hovered = starts[(part + 3) % starts.size()] + 5;
            draw_timeline(pixels, w, h, w, view, 1);
            for (const int y : {bar.status_y, bar.names_y}) {
                const double c = lowest_contrast(pixels, w, 0, w, y, y + glyph_height * bar.text_scale,
                                                 {timeline_text, timeline_dim_text});
                EXPECT_GE(c, 4.5) << show_part_names[part] << " at " << w << "x" << h;
                lowest = std::min(lowest, c);
            }
        }
    }
    std::printf("timeline: lowest contrast of its text over the parts' pictures %.2f:1\n", lowest);
}

TEST(Timeline, TimeIsMinutesAndSecondsAndTheFrameRateOnlyWhenGiven)
{
    // Frames count from 1, so frame 1 is time zero. At 70 frames a second, frame 702 is 701 frames
    // later, just over 10 seconds, and frame 10443 is just over 149 seconds, or 2:29.
    EXPECT_EQ(timeline_time(1), "0:00");
    EXPECT_EQ(timeline_time(702), "0:10");
    EXPECT_EQ(timeline_time(show_end), "2:29");
    constexpr int w = 960, h = 720;
    TimelineView view;
    view.part_starts = starts;
    view.last_frame = show_end;
    view.frame = 3000;
    std::vector<std::uint32_t> without(static_cast<std::size_t>(w) * h, 0x808080), with = without;
    draw_timeline(without, w, h, w, view, 1);
    // Nothing else changes between the two draws, and both buffers start as the same grey, so a
    // difference can only come from the rate.
    view.presented_fps = 70.1;
    draw_timeline(with, w, h, w, view, 1);
    EXPECT_NE(with, without) << "the rate is drawn when given";
}

TEST(Timeline, NamesThePartsOverTheirSegments)
{
    constexpr int w = 1280, h = 960;
    const TimelineBar bar = timeline_bar(w, h);
    TimelineView view;
    view.part_starts = starts;
    view.last_frame = show_end;
    view.frame = 3000;
    view.hovered = 2000;  // page 1, whose name is wider than its segment
    // The ground is black so that the ink count below can take every nonzero pixel as drawn.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    draw_timeline(pixels, w, h, w, view, 1);
    // Ink on the names' line over the figure's segment (its name fits) and the one under
    // the pointer.
    for (const std::size_t part : {std::size_t{6}, std::size_t{2}}) {
        // Maps frame 1 to track_left and show_end to track_right, linearly between them. Part 2
        // spans 425 of the 10442 steps, about 4% of the track, and part 6 spans 1682, about 16%.
        const auto x_of = [&](std::int64_t f) {
            return bar.track_left +
                   static_cast<int>(static_cast<double>(f - 1) / (show_end - 1) * (bar.track_right - bar.track_left));
        };
        const int left = x_of(starts[part]),
                  right = part + 1 < starts.size() ? x_of(starts[part + 1]) : bar.track_right;
        int ink = 0;
        for (int y = bar.names_y; y < bar.names_y + glyph_height * bar.text_scale; ++y)
            for (int x = left; x < right; ++x) ink += pixels[static_cast<std::size_t>(y) * w + x] != 0;
        EXPECT_GT(ink, 0) << show_part_names[part];
    }
}

TEST(Help, FitsTheWindowListsEveryRowAndIsLegibleOverEveryPartsPicture)
{
    const std::vector<RgbPicture> pictures = stored_part_pictures();
    // With no pictures the loops below would check nothing and pass.
    ASSERT_FALSE(pictures.empty());
    double lowest = 21;
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{640, 480}, std::pair{960, 720}, std::pair{2560, 1440}}) {
        const HelpLayout l = help_layout(w, h);
        EXPECT_GE(l.left, 0);
        EXPECT_LE(l.right, w);
        EXPECT_GE(l.top, 0);
        EXPECT_LE(l.bottom, h);
        for (const RgbPicture& picture : pictures) {
            // The copy is taken before the panel is drawn, so it holds the bare picture to compare
            // with.
            std::vector<std::uint32_t> pixels = enlarged(picture, w, h), before = pixels;
            draw_help(pixels, w, h, w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * w + x;
                    // The panel's right and bottom edges are exclusive, which is why they may
                    // equal w and h above.
                    const bool inside = x >= l.left && x < l.right && y >= l.top && y < l.bottom;
                    ASSERT_TRUE(inside || pixels[at] == before[at]) << "outside the panel at " << x << "," << y;
                }
            const double c =
                lowest_contrast(pixels, w, l.left, l.right, l.top, l.bottom, {help_key_text, help_brief_text});
            EXPECT_GE(c, 4.5) << w << "x" << h;
            lowest = std::min(lowest, c);
            // The last row's text ends inside the panel.
            int last_ink_row = 0;
            // Rows are visited from top to bottom, so the last match is the lowest row with brief
            // text. If there is none, the value stays 0 and the check against the panel's middle
            // fails.
            for (int y = l.top; y < l.bottom; ++y)
                for (int x = l.left; x < l.right; ++x)
                    if (pixels[static_cast<std::size_t>(y) * w + x] == help_brief_text) last_ink_row = y;
            // At least text_scale rows stay free under the text: with a bottom of 470 and a scale
            // of 2, the last ink may be on row 467, leaving 468 and 469.
            EXPECT_LT(last_ink_row, l.bottom - l.text_scale) << w << "x" << h;
            EXPECT_GT(last_ink_row, (l.top + l.bottom) / 2) << "rows fill the panel";
        }
    }
    std::printf("help: lowest contrast of its text over the parts' pictures %.2f:1\n", lowest);
}

}  // namespace
