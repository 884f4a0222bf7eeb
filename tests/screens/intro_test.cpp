#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "data/assets.h"
#include "pc/machine.h"
#include "screens/screens.h"
#include "tests/screens/screen_machine.h"

namespace {

// A: the background alone; B: the background with every non-zero overlay pixel over it.
struct Pictures {
    Screen a, b;
};

Pictures expected_pictures()
{
    const StoredPicture background = stored_picture(asset_background);
    const StoredPicture overlay = stored_picture(asset_overlay);
    Pictures p{Screen(background.pixels, background.pixels + 64000), {}};
    p.b = p.a;
    for (std::size_t i = 0; i < 64000; ++i)
        if (overlay.pixels[i] != 0) p.b[i] = overlay.pixels[i];
    return p;
}

enum class Shown { neither, a, b };

Shown classify(const Screen& s, const Pictures& p)
{
    if (s == p.a) return Shown::a;
    if (s == p.b) return Shown::b;
    return Shown::neither;
}

}  // namespace

class Intro : public ScreenMachine {
protected:
    void SetUp() override
    {
        ScreenMachine::SetUp();
        intro.dissolve_accumulator = 0;
        intro.dissolve_ratio = 65535;
    }

    // What each frame of the dissolve showed, in order. A frame's copy is made right
    // after the retrace that ends its wait, so it is seen at the following retrace; the
    // last one after the dissolve returns.
    std::vector<Shown> run_and_watch()
    {
        const Pictures pictures = expected_pictures();
        std::vector<Shown> shown;
        start_observing([&](std::uint32_t) {
            const Shown s = classify(screen(), pictures);
            if (s != Shown::neither || !shown.empty()) shown.push_back(s);
        });
        run_dissolve();
        start_observing(nullptr);
        shown.push_back(classify(screen(), pictures));
        return shown;
    }
};

TEST_F(Intro, ShowsTheLogoInHalfOf410FramesFadingEvenly)
{
    const std::vector<Shown> shown = run_and_watch();
    ASSERT_EQ(shown.size(), 410u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Shown::neither), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Shown::b), 205);
    EXPECT_EQ(shown.front(), Shown::a);
    EXPECT_EQ(std::count(shown.begin() + 1, shown.begin() + 29, Shown::b), 28);
    EXPECT_EQ(shown[29], Shown::a);
    EXPECT_EQ(shown.back(), Shown::a);

    // The share falls linearly from 1 to 0, so the quarters average 7/8, 5/8, 3/8, 1/8.
    const double expected_share[] = {0.875, 0.625, 0.375, 0.125};
    for (int q = 0; q < 4; ++q) {
        const auto from = shown.begin() + q * 410 / 4, to = shown.begin() + (q + 1) * 410 / 4;
        const double share = static_cast<double>(std::count(from, to, Shown::b)) / static_cast<double>(to - from);
        EXPECT_NEAR(share, expected_share[q], 0.02) << "quarter " << q;
    }
    // While the share is at least one half, no two frames in a row show the background
    // alone: the flicker is spread evenly, not bunched.
    int longest_a_run = 0, run = 0;
    for (std::size_t i = 0; i < shown.size() / 2; ++i) {
        run = shown[i] == Shown::a ? run + 1 : 0;
        longest_a_run = std::max(longest_a_run, run);
    }
    EXPECT_EQ(longest_a_run, 1);
}

TEST_F(Intro, PutsTheBackgroundPaletteUp)
{
    run_dissolve();
    const StoredPicture background = stored_picture(asset_background);
    EXPECT_TRUE(std::equal(pc::machine().vga.dac.begin(), pc::machine().vga.dac.end(), background.palette));
}

TEST_F(Intro, EscapeStopsItAfterTheCurrentFrame)
{
    press_escape_after(100);
    const std::vector<Shown> shown = run_and_watch();
    EXPECT_EQ(shown.size(), 101u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Shown::neither), 0);
}

// The title card is typed over the last dissolve frame, the plain background.
TEST_F(Intro, EndsWithTheTitleCardTypedAtFourFramesACharacter)
{
    start_observing(nullptr);
    run_intro();
    const std::uint32_t title_length = 111;
    EXPECT_EQ(frames_since_start(), 410 + 1 + (title_length + 1) * 4);
    EXPECT_EQ(text_writer.type_delay, 4u);
    EXPECT_EQ(screen(), render_expected_text(expected_pictures().a, title_card_text, title_length));
}

// Esc in the dissolve: the title card's first Esc check comes after its first two
// frames, before any byte is taken.
TEST_F(Intro, EscapeInTheDissolveLeavesTheTitleCardUntyped)
{
    press_escape_after(60);
    start_observing(nullptr);
    run_intro();
    EXPECT_EQ(frames_since_start(), 61u + 2u);
    const Pictures pictures = expected_pictures();
    EXPECT_NE(classify(screen(), pictures), Shown::neither);
}
