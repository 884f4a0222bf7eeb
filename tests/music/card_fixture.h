// The player's card routines on a fresh machine, with the card fitted where ULTRASND says
// and the bus watched.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "music/card.h"
#include "music/music.h"
#include "pc/machine.h"
#include "tests/support/machine_fixture.h"

class CardTest : public testing::Test {
protected:
    // Boots with the variable (nullptr: none) under `name` in the machine's environment;
    // the process's own is left as it was.
    void boot(const char* value, const char* name = "ULTRASND")
    {
        const ScopedVariable upper("ULTRASND", nullptr), lower("ultrasnd", nullptr);
        const ScopedVariable variable(name, value);
        boot_test_machine();
    }
    // Boots with the variable, detects, and fits the card at the port it names.
    void boot_with_card(const char* value)
    {
        boot(value);
        ASSERT_TRUE(detect_sound_card());
        pc::fit_gf1(card_settings.card_base_port);
    }
    // Runs the machine for `seconds` of virtual time.
    static void run_for(double seconds)
    {
        const pc::Time end = pc::machine().now + static_cast<pc::Time>(seconds * static_cast<double>(pc::master_hz));
        while (pc::machine().now < end) pc::idle_until_next_event();
    }
    // When music_interrupt acknowledged the card's timer (45h <- 0), in order.
    static std::vector<pc::Time> acknowledgements(const std::vector<pc::BusAccess>& bus, std::uint16_t base)
    {
        std::vector<pc::Time> times;
        for (std::size_t i = 1; i < bus.size(); ++i) {
            const pc::BusAccess& select = bus[i - 1];
            const pc::BusAccess& data = bus[i];
            if (select.write && select.port == base + 0x103 && select.value == 0x45 && data.write &&
                data.port == base + 0x105 && data.value == 0)
                times.push_back(data.time);
        }
        return times;
    }
};

// A fresh folder holding the show's two files, to run the program from (a blank picture
// when the generated one is not there).
inline ScratchFolder show_folder()
{
    ScratchFolder folder;
    for (const char* name : {"vompa.mod", "chin"}) {
        std::ifstream in(std::string(VOMPA_SOURCE_DIR) + "/data/" + name, std::ios::binary);
        std::ofstream out(folder.path() + "/" + name, std::ios::binary);
        if (in) out << in.rdbuf();
        else if (std::string(name) == "chin") out << std::string(10 + 768 + 64000, '\0');
    }
    return folder;
}
