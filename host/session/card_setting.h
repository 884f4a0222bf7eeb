// ULTRASND read as the show reads it, and whether the emulated card can work with it. A
// card of this kind sits at a base port from 210h to 260h in steps of 10h and raises only
// the lines its latch has a code for; any other setting would put its ports on the PC's
// own devices or its interrupt on theirs, so the card is then not fitted and the show runs
// as it does without one.
#pragma once

#include <cstdint>
#include <string>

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

// The process's ULTRASND: the one place the host reads it.
CardSetting process_card_setting();

// While one lives, a process without ULTRASND has it set to `value`, for the show's own
// reading of its environment too (--list-parts maps the show with a card).
class CardSettingDefault {
public:
    explicit CardSettingDefault(const char* value);
    ~CardSettingDefault();
    CardSettingDefault(const CardSettingDefault&) = delete;
    CardSettingDefault& operator=(const CardSettingDefault&) = delete;

private:
    bool set_ = false;
};

// Fits the card at the port the process's ULTRASND names, when a card can sit there.
void fit_sound_card();

// The host's line about a setting that leaves the show silent (no variable, or a part the
// card cannot use); empty when the card plays.
std::string card_setting_notice(const CardSetting& setting);
