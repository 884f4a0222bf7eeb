// The sequencer step: on a row's first tick the four cells with their notes, sample numbers
// and row effects; on the other ticks the continuous effects. It only changes the channel
// records and the song counters; voice control sends them to the card at the next tick.
#include "music/sequencer.h"

#include <algorithm>

#include "music/channels.h"
#include "music/effect_handlers.h"
#include "music/module.h"
#include "music/music.h"
#include "music/tables.h"

Sequencer sequencer;
InterruptShared<std::uint16_t> song_position{0};
InterruptShared<std::uint16_t> song_row{0};

namespace {

constexpr std::uint8_t restart_limit = 120;
constexpr std::uint32_t cell_bytes = 4;
constexpr std::uint8_t effect_tone_portamento = 3;
constexpr std::uint8_t effect_porta_and_slide = 5;
constexpr std::uint8_t effect_first_refreshing = 7;
constexpr std::uint8_t extended_note_cut = 0xC;
constexpr std::uint8_t extended_note_delay = 0xD;

using Cell = std::array<std::uint8_t, cell_bytes>;

Cell cell_at(std::uint32_t offset)
{
    Cell cell{};
    const std::span<const std::uint8_t> patterns = song.pattern_data;
    if (offset + cell_bytes <= patterns.size()) std::copy_n(patterns.begin() + offset, cell_bytes, cell.begin());
    return cell;
}

void start_next_pattern()
{
    // The order list has 128 entries; a song length beyond them ends the song there too.
    if (sequencer.next_position >= song.song_length || sequencer.next_position >= song.order_table.size())
        sequencer.next_position = song.restart_position < restart_limit ? song.restart_position : 0;
    song_position.store(static_cast<std::uint16_t>(sequencer.next_position + 1));
    sequencer.row_pointer = song.order_table[sequencer.next_position] * pattern_bytes + row_bytes * sequencer.break_row;
    song_row.store(sequencer.break_row);
    sequencer.break_row = 0;
    ++sequencer.next_position;
}

void take_sample(ChannelState& channel, std::uint16_t number)
{
    const SampleInfo& info = song.sample_table[number - 1];
    channel.previous_sample = channel.sample;
    channel.sample = number;
    channel.volume = info.volume > highest_volume ? highest_volume : info.volume;
    channel.trigger = trigger_sample_change;
    channel.sample_address = info.card_address;
    // Finetunes are 4-bit; a stored byte above 15 uses its low bits.
    channel.finetune = info.finetune & 0x0F;
    channel.loop_start = info.loop_start;
    channel.loop_length = info.loop_length;
    channel.end_offset = info.length;
    channel.voice_mode = voice_play_once;
    if (channel.loop_length > 2) {
        channel.voice_mode = voice_loop;
        const std::uint32_t loop_end = std::uint32_t{channel.loop_start} + channel.loop_length;
        if (loop_end <= info.length) channel.end_offset = static_cast<std::uint16_t>(loop_end);
    }
}

void read_cell(ChannelState& channel, const Cell& cell)
{
    channel.previous_volume = channel.volume;

    // Sample numbers above 31 have no sample and count as none.
    std::uint16_t number = static_cast<std::uint16_t>((cell[0] & 0xF0) + (cell[2] >> 4));
    if (number > sample_slots) number = 0;
    if (number != 0) take_sample(channel, number);

    const std::uint8_t effect = cell[2] & 0x0F;
    const std::uint8_t param = cell[3];
    const bool extended = effect == effect_extended;
    const bool note_cut = extended && high_nibble(param) == extended_note_cut;
    const bool note_delay = extended && high_nibble(param) == extended_note_delay;

    const std::uint16_t period = static_cast<std::uint16_t>((cell[0] & 0x0F) << 8 | cell[1]);
    if (period != 0) {
        // The note, re-tuned to the sample's finetune.
        channel.target_period = period_table[channel.finetune][note_for_period(period)];
        if (effect == effect_tone_portamento || effect == effect_porta_and_slide) {
            // The running note goes on toward the new one.
        } else if (note_delay) {
            channel.trigger = trigger_none;  // the note waits for its tick
        } else {
            start_note(channel);
        }
    }
    channel.arpeggio_step = 0;
    channel.effect = effect;
    channel.effect_param = param;
    if (effect >= effect_first_refreshing && !note_cut && !note_delay) derive_frequency(channel, channel.period);
    row_effects[effect](channel);
    channel.tick_count = 0;
}

}  // namespace

void derive_frequency(ChannelState& channel, std::uint16_t period) { channel.frequency = frequency_for_period(period); }

void start_note(ChannelState& channel)
{
    channel.trigger = trigger_note;
    channel.vibrato_position = 0;
    channel.period = channel.target_period;
    derive_frequency(channel, channel.period);
}

void reset_channels()
{
    for (ChannelState& channel : sequencer.channels) {
        channel.frequency = 0;
        channel.volume = 0;
    }
}

void process_row()
{
    sequencer.ticks_left = sequencer.ticks_per_row;
    if (song_row.raw() >= rows_per_pattern) start_next_pattern();
    for (std::uint32_t n = 0; n < sequencer.channels.size(); ++n)
        read_cell(sequencer.channels[n], cell_at(sequencer.row_pointer + cell_bytes * n));
    song_row.store(static_cast<std::uint16_t>(song_row.raw() + 1));
    sequencer.row_pointer += row_bytes;
}

void process_tick_effects()
{
    for (ChannelState& channel : sequencer.channels) {
        channel.previous_volume = channel.volume;
        ++channel.tick_count;
        channel.arpeggio_step = static_cast<std::uint16_t>((channel.arpeggio_step + 1) % 3);
        if (channel.effect == 0 && channel.effect_param == 0) continue;
        tick_effects[channel.effect](channel);
    }
}
