// ULTRASND read as the show reads it, and whether the emulated card can work with it. A
// card of this kind sits at a base port from 210h to 260h in steps of 10h and raises only
// the lines its latch has a code for; any other setting would put its ports on the PC's
// own devices or its interrupt on theirs, so the card is then not fitted and the show runs
// as it does without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/session/options.h"

struct CardSetting {
    bool given = false;          // the variable is set
    std::string text;            // its value
    std::uint16_t port = 0x220;  // read as the show reads it (220h and line 11 when missing)
    std::uint16_t line = 11;
    bool port_usable = false;
    bool line_usable = false;
};

// The setting in `value` (nullptr: the variable is not set).
CardSetting read_card_setting(const char* value);

// The setting the emulated PC gives the show when the user names none.
inline constexpr const char* default_card_setting = "240,1,1,5";

// The ULTRASND the show is given: --card's, else the process environment's (kept, for
// scripts), else the default; none with --no-card.
std::optional<std::string> card_variable_for(const HostOptions& options);
CardSetting card_setting_for(const HostOptions& options);

// Fits the card at the setting's port, when a card can sit there, and puts the setting in
// the environment the show reads.
void fit_sound_card(const HostOptions& options);

// The host's line about a setting that leaves the show silent (--no-card, or a part the
// card cannot use); empty when the card plays.
std::string card_setting_notice(const CardSetting& setting);
