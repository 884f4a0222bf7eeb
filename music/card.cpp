// The sound card: its settings from ULTRASND, reset and start-up of the GF1, the timer
// interrupt that drives the player, and the shut-down.
#include "music/card.h"

#include <cstring>

#include "core/exits.h"
#include "music/card_ports.h"
#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/tables.h"
#include "music/voices.h"
#include "platform/platform.h"

CardSettings card_settings;

const std::array<std::uint8_t, 16> irq_latch_table = {
    0, 0, 0x41, 0x43, 0, 0x42, 0, 0x44, 0, 0, 0, 0x45, 0x46, 0, 0, 0x47,
};

namespace {

// GF1 registers this file uses.
constexpr std::uint8_t reg_voice_control = 0x00;
constexpr std::uint8_t reg_ramp_rate = 0x06;
constexpr std::uint8_t reg_volume = 0x09;
constexpr std::uint8_t reg_ramp_control = 0x0D;
constexpr std::uint8_t reg_active_voices = 0x0E;
constexpr std::uint8_t reg_dma_control = 0x41;
constexpr std::uint8_t reg_timer_control = 0x45;
constexpr std::uint8_t reg_timer2_count = 0x47;
constexpr std::uint8_t reg_sampling_control = 0x49;
constexpr std::uint8_t reg_reset = 0x4C;
constexpr std::uint8_t reg_irq_source = 0x8F;

constexpr std::uint16_t silent_volume = 0x0E00;
constexpr std::uint8_t stop = 3;

int interrupt_line() { return card_settings.card_irq == 2 ? 9 : card_settings.card_irq; }

std::uint8_t latch_for(std::uint16_t line) { return line < irq_latch_table.size() ? irq_latch_table[line] : 0; }

void read_pending_causes()
{
    card_read_register8(reg_dma_control);
    card_read_register8(reg_sampling_control);
    card_read_register8(reg_irq_source);
}

void clear_dma_timer_sampling()
{
    card_write_register8(reg_dma_control, 0);
    card_write_register8(reg_timer_control, 0);
    card_write_register8(reg_sampling_control, 0);
}

void silence_voices_0_to_13()
{
    for (std::uint8_t v = 0; v < 14; ++v) {
        card_select_voice(v);
        card_write_register8(reg_ramp_rate, 0x3F);
        card_write_register16(reg_volume, silent_volume);
    }
}

void stop_voice_and_ramp(std::uint8_t v)
{
    card_select_voice(v);
    card_write_register8(reg_voice_control, stop);
    card_write_register8(reg_ramp_control, stop);
}

}  // namespace

void reset_music_state()
{
    card_settings = {};
    song = {};
    sequencer = {};
    song_position.store(0);
    song_row.store(0);
    frequency_table = {};
}

void card_delay(std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n * 7; ++i) in_port(0x300);
}

std::optional<std::uint32_t> parse_env_number(std::uint32_t base)
{
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const char*& cursor = card_settings.env_cursor;
    while (*cursor != '\0' && !is_digit(*cursor)) ++cursor;
    if (*cursor == '\0') return std::nullopt;
    std::uint32_t value = 0;
    while (is_digit(*cursor)) {
        value = value * base + static_cast<std::uint32_t>(*cursor - '0');
        ++cursor;
    }
    if (*cursor != '\0') ++cursor;  // the character that ended the number
    return value;
}

bool detect_sound_card()
{
    static constexpr char name[] = "ULTRASND=";
    constexpr std::size_t name_length = sizeof name - 1;
    for (const char* entry = environment_block(); *entry != '\0'; entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, name, name_length) != 0) continue;
        card_settings.env_cursor = entry + name_length;
        if (const auto port = parse_env_number(16)) card_settings.card_base_port = static_cast<std::uint16_t>(*port);
        parse_env_number(16);  // the two DMA channels are not used
        parse_env_number(16);
        if (const auto line = parse_env_number(10)) card_settings.card_irq = static_cast<std::uint16_t>(*line & 0xFF);
        card_settings.env_cursor = "";
        card_settings.card_present = card_can_sit_at(card_settings.card_base_port) ? 1 : 0;
        return true;
    }
    return false;
}

void report_no_card()
{
    print_text("GUS environment variable was not found!\r\n$");
    card_settings.card_present = 0;
}

void reset_card()
{
    card_write_register8(reg_reset, 0);
    card_short_delay();
    card_write_register8(reg_reset, 1);
    card_short_delay();
    clear_dma_timer_sampling();
    card_write_register8(reg_active_voices, 0xCD);
    card_in(card_port::irq_status);
    read_pending_causes();
    for (int v = 31; v >= 0; --v) stop_voice_and_ramp(static_cast<std::uint8_t>(v));
    read_pending_causes();
    card_write_register8(reg_reset, 7);
    silence_voices_0_to_13();
}

void start_music()
{
    song_row.store(64);
    sequencer.next_position = 0;
    sequencer.ticks_per_row = 6;
    sequencer.ticks_left = 1;
    build_frequency_table();

    card_out(card_port::mix_control, 0x0B);
    card_write_register8(reg_reset, 0);
    card_delay(16);
    card_write_register8(reg_reset, 1);
    card_delay(16);
    clear_dma_timer_sampling();
    card_write_register8(reg_active_voices, 0x0D);
    silence_voices_0_to_13();

    // The IRQ latch: clear the card's interrupt, then select its line.
    card_out(card_port::register_control, 5);
    card_out(card_port::mix_control, 0x08);
    card_out(card_port::irq_dma_latch, 0);
    card_out(card_port::register_control, 0);
    card_out(card_port::mix_control, 0x4B);
    card_out(card_port::irq_dma_latch, latch_for(card_settings.card_irq));
    card_out(card_port::mix_control, 0x09);

    card_write_register8(reg_reset, 3);
    card_write_register8(reg_timer2_count, 0xCC);
    card_write_register8(reg_timer_control, 8);
    card_out(card_port::timer_control, 4);
    card_out(card_port::timer_data, 2);

    card_settings.music_line = interrupt_line();
    card_settings.end_of_interrupt_to_slave = card_settings.music_line > 7;
    // A line without a latch code is one the card never raises: taking it over would only
    // take it from the device it belongs to (line 1 is the keyboard's).
    card_settings.music_line_hooked = latch_for(card_settings.card_irq) != 0;
    if (card_settings.music_line_hooked) {
        set_irq_handler(card_settings.music_line, music_interrupt);
        card_settings.saved_real_mode_vector = hook_real_mode_irq(card_settings.music_line, music_interrupt);
        set_irq_masked(card_settings.music_line, false);
    }

    set_tick_rate(50);
    at_shut_down(stop_music);
}

void stop_music()
{
    if (card_settings.music_line_hooked) {
        restore_real_mode_irq(card_settings.music_line, card_settings.saved_real_mode_vector);
        set_irq_masked(card_settings.music_line, true);
    }
    card_write_register8(reg_reset, 0);
    card_out(card_port::mix_control, 0x0B);
    card_out(card_port::mix_control, 0x03);
    for (int v = 13; v >= 0; --v) stop_voice_and_ramp(static_cast<std::uint8_t>(v));
}

void set_tick_rate(std::uint32_t ticks_per_second)
{
    // Timer 2 counts 320 us units up to 256. A rate too slow for the 8-bit count (below
    // about 12.3 per second) gets the slowest count there is.
    std::uint32_t n = ticks_per_second == 0 ? 255 : 3125 / ticks_per_second;
    if (n > 255) n = 255;
    if (n == 0) n = 1;
    card_write_register8(reg_timer2_count, static_cast<std::uint8_t>(256 - n));
}

void music_interrupt()
{
    out_port(0x20, 0x20);
    if (card_settings.end_of_interrupt_to_slave) out_port(0xA0, 0x20);
    enable_interrupts();

    // Every card interrupt is a timer tick: acknowledge and re-arm timer 2.
    card_write_register8(reg_timer_control, 0);
    card_write_register8(reg_timer_control, 8);

    ramp_down_restarted_voices();
    update_voices();
    sequencer.ticks_left = static_cast<std::uint16_t>(sequencer.ticks_left - 1);
    if (sequencer.ticks_left == 0) process_row();
    else process_tick_effects();

    card_out(card_port::register_select, card_settings.last_selected_register);
}
