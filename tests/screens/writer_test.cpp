#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/assets.h"
#include "pc/machine.h"
#include "screens/screens.h"
#include "tests/screens/screen_machine.h"

namespace {

int pen_pixels(const std::uint8_t* screen) { return static_cast<int>(std::count(screen, screen + 64000, 16)); }

struct TypingCase {
    const char* name;
    std::string text;
    std::uint32_t delay;
};

const std::vector<TypingCase> typing_cases = {
    {"one letter", "a", 4},
    {"a blank takes a cell and a delay", " a", 3},
    {"a capital leaves its cell empty", "Aa", 2},
    {"a byte above the font", "\x80z", 1},
    {"line feed", "ab\ncd", 2},
    {"code page 437 letters", "\x84\x86\x94", 3},
    {"last row and column", std::string(11, '\n') + std::string(20, ' ') + "d", 1},
};

const std::uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.c_str()); }

}  // namespace

// Byte i (from 0) is taken after 1 + (i + 1) x delay frames; the zero byte ends the text
// one delay after the last.
TEST_F(ScreenMachine, TypeTextTakesEachByteAfterItsDelay)
{
    for (const TypingCase& c : typing_cases) {
        SCOPED_TRACE(c.name);
        set_screen(Screen(64000, 0));
        std::map<std::uint32_t, int> ink_at;
        start_observing([&](std::uint32_t frames) { ink_at[frames] = pen_pixels(video_memory); });
        text_writer.type_delay = c.delay;
        type_text(bytes_of(c.text));

        const std::uint32_t length = static_cast<std::uint32_t>(c.text.size());
        EXPECT_EQ(frames_since_start(), 1 + (length + 1) * c.delay);
        for (const auto& [frames, ink] : ink_at) {
            int expected = 0;
            for (std::uint32_t i = 0; i < length; ++i)
                if (const int g = expected_glyph(static_cast<std::uint8_t>(c.text[i]));
                    g >= 0 && 1 + (i + 1) * c.delay <= frames)
                    expected += ink_pixels(g);
            ASSERT_EQ(ink, expected) << "after " << frames << " frames";
        }
        EXPECT_EQ(screen(), render_expected_text(Screen(64000, 0), bytes_of(c.text), c.text.size()));
    }
}

TEST_F(ScreenMachine, FirstCharacterAppearsAfterTheDelayAndOneFrame)
{
    for (const std::uint32_t delay : {1u, 3u, 4u}) {
        set_screen(Screen(64000, 0));
        std::uint32_t first_ink = 0;
        start_observing([&](std::uint32_t frames) {
            if (!first_ink && pen_pixels(video_memory) > 0) first_ink = frames;
        });
        text_writer.type_delay = delay;
        type_text(bytes_of("x"));
        EXPECT_EQ(first_ink, delay + 1) << "delay " << delay;
    }
}

TEST_F(ScreenMachine, TextPagesPutTheBackgroundUpAndTypeForTheirWholeLength)
{
    struct Page {
        const std::uint8_t* text;
        std::uint32_t delay;
        std::uint32_t frames;
    };
    const StoredPicture background = stored_picture(asset_background);
    const Screen plain(background.pixels, background.pixels + 64000);
    for (const Page& page : {Page{text_page_1, 4, 425}, Page{credits_page, 3, 367}}) {
        set_screen(Screen(64000, 0));
        // No frame is waited for before the picture goes up.
        bool up_at_first_retrace = false;
        start_observing([&](std::uint32_t frames) {
            if (frames == 0) up_at_first_retrace = screen() == plain;
        });
        text_writer.type_delay = page.delay;
        show_text_page(page.text);
        EXPECT_TRUE(up_at_first_retrace);
        EXPECT_EQ(frames_since_start(), page.frames);
        EXPECT_TRUE(std::equal(pc::machine().vga.dac.begin(), pc::machine().vga.dac.end(), background.palette));
        EXPECT_EQ(screen(),
                  render_expected_text(plain, page.text, std::strlen(reinterpret_cast<const char*>(page.text))));
    }
}

// Esc stops the writer at the end of the frame's step; what was typed stays.
TEST_F(ScreenMachine, EscapeWhileTypingLeavesTheTextHalfTyped)
{
    constexpr std::uint32_t delay = 4, escape_after = 101;
    set_screen(Screen(64000, 0));
    start_observing(nullptr);
    press_escape_after(escape_after);
    text_writer.type_delay = delay;
    type_text(text_page_1);
    const std::uint32_t frames = frames_since_start();
    EXPECT_EQ(frames, escape_after + 1);
    const std::size_t typed = (frames - 1) / delay;
    ASSERT_LT(typed, std::strlen(reinterpret_cast<const char*>(text_page_1)));
    EXPECT_EQ(screen(), render_expected_text(Screen(64000, 0), text_page_1, typed));
    EXPECT_GT(pen_pixels(video_memory), 0);
}
