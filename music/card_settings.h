// The card's settings: where ULTRASND puts it, the register the interrupt re-selects, and
// how the music interrupt was installed.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The sound card and its interrupt: detection fills the first three, poke_card_memory
// notes the register, start_music the handler's line and form and the vector it replaced.
struct CardSettings {
    std::uint8_t card_present = 0;
    std::uint16_t card_base_port = 0x220;
    std::uint16_t card_irq = 11;
    std::uint8_t last_selected_register = 0x43;
    // Where parse_env_number reads next.
    const char* env_cursor = "";
    // Fixed when the handler is installed: the line it runs on and whether its end of
    // interrupt also goes to the slave controller.
    int music_line = 11;
    bool end_of_interrupt_to_slave = true;
    bool music_line_hooked = false;  // only a line the card can raise is taken over
    RealModeVector saved_real_mode_vector{};
};

extern CardSettings card_settings;
