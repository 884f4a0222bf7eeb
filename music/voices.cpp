// Voice control: at the start of every card interrupt, what the previous sequencer step
// left in the channel records goes to the card's voices 0..3. Voices that start a note are
// stopped and set up first and started together at the end.
#include "music/voices.h"

#include "music/card_ports.h"
#include "music/channels.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/tables.h"

namespace {

constexpr std::uint8_t reg_voice_control = 0x00;
constexpr std::uint8_t reg_frequency = 0x01;
constexpr std::uint8_t reg_loop_start_high = 0x02;
constexpr std::uint8_t reg_loop_start_low = 0x03;
constexpr std::uint8_t reg_end_high = 0x04;
constexpr std::uint8_t reg_end_low = 0x05;
constexpr std::uint8_t reg_ramp_start = 0x07;
constexpr std::uint8_t reg_ramp_end = 0x08;
constexpr std::uint8_t reg_volume = 0x09;
constexpr std::uint8_t reg_position_high = 0x0A;
constexpr std::uint8_t reg_position_low = 0x0B;
constexpr std::uint8_t reg_ramp_control = 0x0D;
constexpr std::uint8_t read_back = 0x80;

constexpr std::uint8_t stop = 3;
constexpr std::uint8_t ramp_up = 0x00;
constexpr std::uint8_t ramp_down = 0x40;

std::uint16_t volume_word(std::uint16_t volume)
{
    const std::uint32_t level = (std::uint32_t{volume} * song.master_volume + 32) / 64;
    return volume_table[level < volume_table.size() ? level : volume_table.size() - 1];
}

// A card address as the high/low register pair takes it (20 integer bits, fraction 0).
void write_address(std::uint8_t reg_high, std::uint8_t reg_low, std::uint32_t address)
{
    card_write_register16(reg_high, static_cast<std::uint16_t>(address >> 7));
    card_write_register16(reg_low, static_cast<std::uint16_t>((address & 0x7F) << 9));
}

std::uint32_t read_position()
{
    const std::uint32_t high = card_read_register16(reg_position_high | read_back);
    const std::uint32_t low = card_read_register16(reg_position_low | read_back);
    return high * 128 + low / 512;
}

void ramp(std::uint16_t from, std::uint16_t to)
{
    card_write_register8(reg_ramp_control, stop);
    if (from >= to) {
        card_write_register16(reg_ramp_start, to);
        card_write_register16(reg_ramp_end, from);
        card_write_register8(reg_ramp_control, ramp_down);
    } else {
        card_write_register16(reg_ramp_start, from);
        card_write_register16(reg_ramp_end, to);
        card_write_register8(reg_ramp_control, ramp_up);
    }
}

bool sample_changed(const ChannelState& c) { return c.sample != c.previous_sample; }

void write_loop_and_end(const ChannelState& c)
{
    write_address(reg_end_high, reg_end_low, c.sample_address + c.end_offset);
    write_address(reg_loop_start_high, reg_loop_start_low, c.sample_address + c.loop_start);
}

void start_note_voice(const ChannelState& c)
{
    card_write_register8(reg_voice_control, stop);
    card_short_delay();
    write_address(reg_position_high, reg_position_low, c.sample_address + c.start_offset);
    card_short_delay();
    if (sample_changed(c)) {
        write_loop_and_end(c);
        card_write_register8(reg_voice_control, stop);
    }
}

// How far the old sample had got, carried over into the new one.
std::uint16_t offset_reached(const ChannelState& c)
{
    const std::uint16_t position = static_cast<std::uint16_t>(read_position());
    // A channel that never had a sample has no old sample to measure against.
    if (c.previous_sample == 0) return 0;
    const std::uint16_t old_start = static_cast<std::uint16_t>(song.sample_table[c.previous_sample - 1].card_address);
    const std::uint16_t offset = static_cast<std::uint16_t>(position - old_start);
    if (offset < c.end_offset) return offset;
    return c.end_offset == 0 ? 0 : static_cast<std::uint16_t>(c.end_offset - 1);
}

void change_sample_voice(ChannelState& c)
{
    const std::uint16_t offset = offset_reached(c);
    if (c.start_offset == 0) c.start_offset = offset;
    write_address(reg_position_high, reg_position_low, c.sample_address + c.start_offset);
    card_short_delay();
    write_loop_and_end(c);
    card_write_register8(reg_voice_control, static_cast<std::uint8_t>(c.voice_mode));
    card_short_delay();
}

void update_volume(const ChannelState& c)
{
    const std::uint16_t from = volume_word(c.previous_volume);
    const std::uint16_t to = volume_word(c.volume);
    if ((from >> 8) == (to >> 8)) {
        card_write_register8(reg_ramp_control, stop);
        card_write_register16(reg_volume, to);
    } else {
        ramp(from, to);
    }
}

}  // namespace

void ramp_down_restarted_voices()
{
    for (std::uint8_t voice = 0; voice < sequencer.channels.size(); ++voice) {
        card_select_voice(voice);
        ChannelState& c = sequencer.channels[voice];
        const bool restarts = c.trigger == trigger_note || (c.trigger == trigger_sample_change && sample_changed(c)) ||
                              (c.trigger == trigger_none && c.start_offset != 0);
        if (!restarts) continue;
        ramp(volume_word(c.previous_volume), volume_table[0]);
        c.previous_volume = 0;
    }
}

void update_voices()
{
    for (std::uint8_t voice = 0; voice < sequencer.channels.size(); ++voice) {
        card_select_voice(voice);
        ChannelState& c = sequencer.channels[voice];
        if (c.trigger == trigger_note) {
            start_note_voice(c);
        } else if (c.trigger == trigger_sample_change) {
            if (sample_changed(c)) change_sample_voice(c);
        } else if (c.start_offset != 0) {
            // 9xx without a note: the voice jumps and plays on.
            write_address(reg_position_high, reg_position_low, c.sample_address + c.start_offset);
            card_short_delay();
        }
        update_volume(c);
        card_write_register16(reg_frequency, c.frequency);
    }
    for (std::uint8_t voice = 0; voice < sequencer.channels.size(); ++voice) {
        if (sequencer.channels[voice].trigger != trigger_note) continue;
        card_select_voice(voice);
        card_write_register8(reg_voice_control, static_cast<std::uint8_t>(sequencer.channels[voice].voice_mode));
        card_short_delay();
    }
    for (ChannelState& c : sequencer.channels) {
        c.trigger = trigger_none;
        c.start_offset = 0;
    }
}
