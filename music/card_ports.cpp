#include "music/card_ports.h"

#include "music/card_settings.h"
#include "platform/platform.h"

void card_out(std::uint16_t offset, std::uint8_t value)
{
    out_port(static_cast<std::uint16_t>(card_settings.card_base_port + offset), value);
}

std::uint8_t card_in(std::uint16_t offset)
{
    return in_port(static_cast<std::uint16_t>(card_settings.card_base_port + offset));
}

void card_select_voice(std::uint8_t voice) { card_out(card_port::voice_select, voice); }

void card_write_register8(std::uint8_t reg, std::uint8_t value)
{
    card_out(card_port::register_select, reg);
    card_out(card_port::data_byte, value);
}

void card_write_register16(std::uint8_t reg, std::uint16_t value)
{
    card_out(card_port::register_select, reg);
    out_port_word(static_cast<std::uint16_t>(card_settings.card_base_port + card_port::data_word), value);
}

std::uint8_t card_read_register8(std::uint8_t reg)
{
    card_out(card_port::register_select, reg);
    return card_in(card_port::data_byte);
}

std::uint16_t card_read_register16(std::uint8_t reg)
{
    card_out(card_port::register_select, reg);
    return in_port_word(static_cast<std::uint16_t>(card_settings.card_base_port + card_port::data_word));
}

void card_short_delay()
{
    for (int i = 0; i < 6; ++i) card_in(0);
}
