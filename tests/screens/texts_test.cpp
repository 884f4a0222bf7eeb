#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/screens.h"
#include "tests/screens/screen_machine.h"

namespace {

struct TextCase {
    const char* name;
    const std::uint8_t* text;
    std::size_t length;              // bytes before the zero
    std::vector<std::string> lines;  // joined by line feeds
};

const std::vector<TextCase> text_cases = {
    {"title card",
     title_card_text,
     111,
     {"", " tha dulka posse at ", "", "   the porno one", "", "  a gnerk follow-up", "", "     v o m p a !", "",
      "    an ek vantu", "      original", ""}},
    {"page 1",
     text_page_1,
     105,
     {"", "wow. that was most", "elite. i wonder what", "they're gonna show ", "us next. ", "", " not a torus",
      "   i hope", std::string(10, ' ')}},
    {"page 2",
     text_page_2,
     92,
     {std::string(5, ' '), std::string(3, ' '), "", "   blah.. now", "let's check out some", " electric ladies..", "",
      "    yeah. dig this", std::string(7, ' ')}},
    {"page 3",
     text_page_3,
     115,
     {"", "  two four six", "     eight", "", "  vompa! vompa!", " hei kaikki mukaan! ", " vompa! vompa!",
      " vompa! vompa!", "", "    yeah!", std::string(9, ' ')}},
    {"credits",
     credits_page,
     121,
     {"", "", "credits", "code - ek vantu ja", "     tarvokain", "font - ", "(funky) jorri vemmel", "muz - salkuvit",
      "replay - druvel", std::string(17, ' ')}},
};

}  // namespace

TEST(Texts, AreTheirLinesJoinedByLineFeeds)
{
    for (const TextCase& c : text_cases) {
        std::string joined;
        for (std::size_t i = 0; i < c.lines.size(); ++i) joined += (i ? "\n" : "") + c.lines[i];
        const std::string actual(reinterpret_cast<const char*>(c.text));
        EXPECT_EQ(actual.size(), c.length) << c.name;
        EXPECT_EQ(actual, joined) << c.name;
    }
}

// The writer neither wraps nor clips: every glyph must land inside 20 columns and 11
// rows, and every byte must be a line feed or a character of the font.
TEST(Texts, StayInsideThePageAndTheFont)
{
    for (const TextCase& c : text_cases) {
        int column = 0, row = 0;
        for (const std::uint8_t* p = c.text; *p; ++p) {
            if (*p == '\n') {
                ++row;
                column = 0;
                continue;
            }
            EXPECT_GE(expected_glyph(*p), 0) << c.name << " byte " << (p - c.text);
            EXPECT_LT(column, 20) << c.name << " byte " << (p - c.text);
            EXPECT_LT(row, 11) << c.name << " byte " << (p - c.text);
            ++column;
        }
    }
}
