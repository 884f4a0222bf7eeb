// ULTRASND as the host reads it, against the show's own reading, and what the host says
// about a setting the card cannot use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/session/card_setting.h"
#include "music/music.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tests/support/machine_fixture.h"

namespace {

// The host fits the card from its own reading of the variable: it must be the show's.
TEST(CardSetting, HostReadsTheVariableAsTheShowDoes)
{
    for (const char* value : {"240,1,1,5", "260,5,6,2", "240", "", "x250;3;3;12", "240,1,1,261", "2A0,1,1,5",
                              "3C0,1,1,5", "31,1,1,0", "245,1,1,5", "99999,1,1,7", "240,1,1,99999", ",,,,"}) {
        SCOPED_TRACE(value);
        const ScopedVariable variable("ULTRASND", value);
        boot_test_machine();
        ASSERT_TRUE(detect_sound_card());
        const CardSetting s = read_card_setting(value);
        EXPECT_TRUE(s.given);
        EXPECT_EQ(s.port, card_settings.card_base_port);
        EXPECT_EQ(s.line, card_settings.card_irq);
        EXPECT_EQ(s.port_usable, card_settings.card_present == 1);
    }
}

TEST(CardSetting, NoticeNamesThePartTheCardCannotUse)
{
    struct Case {
        const char* value;  // nullptr: not set
        const char* says;   // empty: the card plays, nothing to say
    };
    const Case cases[] = {
        {"240,1,1,5", ""},
        {"210,1,1,15", ""},
        {"260,1,1,2", ""},
        {nullptr, "--no-card: the show runs silent"},
        {"31,1,1,0", "ULTRASND=31,1,1,0: the card cannot sit at port 31h (only 210h to 260h in steps of 10h) "
                     "nor raise line 0 (only 2, 3, 5, 7, 11, 12, 15); the show runs silent"},
        {"240,1,1,1", "ULTRASND=240,1,1,1: the card cannot raise line 1 (only"},
        {"2X0,1,1,5", "the card cannot sit at port 2h (only 210h to 260h in steps of 10h) nor raise line 1"},
        {"3C0,1,1,5", "cannot sit at port 3h (only 210h to 260h in steps of 10h, written with the digits 0-9) nor "
                      "raise line 1"},
        {"270,1,1,7", "cannot sit at port 270h (only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        const std::string notice = card_setting_notice(read_card_setting(c.value));
        if (!*c.says) {
            EXPECT_EQ(notice, "");
            continue;
        }
        EXPECT_NE(notice.find(c.says), std::string::npos) << notice;
        EXPECT_NE(notice.find("waits at the page before the figure until Esc (for sound: ULTRASND=240,1,1,5)"),
                  std::string::npos)
            << notice;
    }
}

// The card is fitted by default; the user's ULTRASND is kept, --card overrides it and
// --no-card runs the show without one. The show finds exactly that setting, and no other
// ULTRASND, in its environment.
TEST(CardSetting, TheShowGetsTheDefaultTheEnvironmentsOrTheOptionsSetting)
{
    struct Case {
        const char* environment;
        const char* card;
        bool no_card;
        const char* shown;  // nullptr: no card and no variable
    };
    for (const Case& c :
         {Case{nullptr, nullptr, false, "240,1,1,5"}, Case{"220,1,1,7", nullptr, false, "220,1,1,7"},
          Case{"220,1,1,7", "260,1,1,11", false, "260,1,1,11"}, Case{nullptr, "260,1,1,11", false, "260,1,1,11"},
          Case{"220,1,1,7", nullptr, true, nullptr}, Case{nullptr, nullptr, true, nullptr}}) {
        SCOPED_TRACE(std::string(c.environment ? c.environment : "-") + " " + (c.card ? c.card : "-") +
                     (c.no_card ? " --no-card" : ""));
        const ScopedVariable variable("ULTRASND", c.environment);
        HostOptions options;
        if (c.card) options.card = c.card;
        options.no_card = c.no_card;
        boot_test_machine();
        fit_sound_card(options);
        EXPECT_EQ(pc::machine().gf1.has_value(), c.shown != nullptr);
        const CardSetting s = card_setting_for(options);
        EXPECT_EQ(s.given, c.shown != nullptr);
        EXPECT_EQ(s.text, c.shown ? c.shown : "");
        ASSERT_EQ(detect_sound_card(), c.shown != nullptr);
        EXPECT_EQ(card_settings.card_base_port, c.shown ? read_card_setting(c.shown).port : 0x220);
        int entries = 0;
        for (const char* e = environment_block(); *e; e += std::strlen(e) + 1)
            entries += std::strncmp(e, "ULTRASND=", 9) == 0;
        EXPECT_EQ(entries, c.shown ? 1 : 0);
    }
}

}  // namespace
