#include "host/session/card_setting.h"

#include <cstdio>
#include <cstdlib>

#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "show/show_view.h"

namespace {

constexpr const char* variable = "ULTRASND";

// The show's number reader: skip to the first digit 0..9, take digits in `base` until a
// non-digit, pass over that one. False when the text ends before a digit.
bool next_number(const char*& p, std::uint32_t base, std::uint32_t& value)
{
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (*p && !is_digit(*p)) ++p;
    if (!*p) return false;
    value = 0;
    for (; is_digit(*p); ++p) value = value * base + static_cast<std::uint32_t>(*p - '0');
    if (*p) ++p;
    return true;
}

std::string hex(std::uint32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%Xh", n);
    return text;
}

}  // namespace

CardSetting read_card_setting(const char* value)
{
    CardSetting s;
    if (!value) return s;
    s.given = true;
    s.text = value;
    const char* p = value;
    std::uint32_t n = 0;
    if (next_number(p, 16, n)) s.port = static_cast<std::uint16_t>(n);
    next_number(p, 16, n);  // the two DMA channels
    next_number(p, 16, n);
    if (next_number(p, 10, n)) s.line = static_cast<std::uint16_t>(n & 0xFF);
    s.port_usable = show_view::card_can_sit_at(s.port);
    s.line_usable = show_view::card_can_raise(s.line);
    return s;
}

std::optional<std::string> card_variable_for(const HostOptions& options)
{
    if (options.no_card) return std::nullopt;
    if (options.card) return *options.card;
    if (const char* value = std::getenv(variable)) return value;
    return default_card_setting;
}

CardSetting card_setting_for(const HostOptions& options)
{
    const std::optional<std::string> value = card_variable_for(options);
    return read_card_setting(value ? value->c_str() : nullptr);
}

void fit_sound_card(const HostOptions& options)
{
    const std::optional<std::string> value = card_variable_for(options);
    pc::set_environment_variable(variable, value);
    const CardSetting s = read_card_setting(value ? value->c_str() : nullptr);
    if (s.given && s.port_usable) pc::fit_gf1(s.port);
}

std::string card_setting_notice(const CardSetting& s)
{
    const std::string consequence =
        "the show runs silent and waits at the page before the figure until Esc (for sound: ULTRASND=240,1,1,5)";
    if (!s.given) return "--no-card: " + consequence;
    std::string unusable;
    if (!s.port_usable) {
        // The show reads the port with the digits 0-9 only: "2A0" is port 2h.
        const bool letters = s.text.find_first_of("ABCDEFabcdef") != std::string::npos;
        unusable = "sit at port " + hex(s.port) + " (only 210h to 260h in steps of 10h" +
                   (letters ? ", written with the digits 0-9)" : ")");
    }
    if (!s.line_usable)
        unusable += (unusable.empty() ? "raise line " : " nor raise line ") + std::to_string(s.line) +
                    " (only 2, 3, 5, 7, 11, 12, 15)";
    if (unusable.empty()) return {};
    return "ULTRASND=" + s.text + ": the card cannot " + unusable + "; " + consequence;
}
