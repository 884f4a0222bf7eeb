// Effects on the first tick of a row, after the cell's note and sample number.
#include <algorithm>

#include "music/card.h"
#include "music/effect_handlers.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/tables.h"

namespace {

constexpr std::uint16_t last_row = 63;

void nothing(ChannelState&) {}

// 0xy: the three periods the arpeggio cycles through, from the current note.
void arpeggio(ChannelState& c)
{
    const std::size_t note = note_for_period(c.period);
    const auto& row = period_table[c.finetune];
    const auto at = [&](std::size_t step) { return row[std::min(note + step, notes_per_row - 1)]; };
    c.arpeggio_periods = {at(0), at(high_nibble(c.effect_param)), at(low_nibble(c.effect_param))};
}

// 3xx: remembers its speed; a parameter of 0 continues at the last one.
void tone_portamento(ChannelState& c)
{
    if (c.effect_param != 0) c.porta_speed = c.effect_param;
    c.effect_param = c.porta_speed;
}

// 4xy: remembers speed and depth separately.
void vibrato(ChannelState& c)
{
    if (low_nibble(c.effect_param) != 0) c.vibrato_depth = low_nibble(c.effect_param);
    if (high_nibble(c.effect_param) != 0) c.vibrato_speed = high_nibble(c.effect_param);
    c.effect_param = static_cast<std::uint8_t>(c.vibrato_speed << 4 | c.vibrato_depth);
}

// 9xx: where voice control is to start or move the voice, inside the sample.
void sample_offset(ChannelState& c)
{
    const std::uint16_t offset = static_cast<std::uint16_t>(c.effect_param << 8);
    if (offset < c.end_offset) c.start_offset = offset;
    else c.start_offset = c.end_offset == 0 ? 0 : static_cast<std::uint16_t>(c.end_offset - 1);
}

void position_jump(ChannelState& c)
{
    song_row.store(last_row);
    sequencer.next_position = c.effect_param;
}

void set_volume(ChannelState& c) { c.volume = std::min<std::uint16_t>(c.effect_param, highest_volume); }

// Dxy: the row is given in decimal digits; rows past the pattern's end start it at its last.
void pattern_break(ChannelState& c)
{
    song_row.store(last_row);
    const std::uint8_t v = c.effect_param >= 0x64 ? 0x63 : c.effect_param;
    const std::uint16_t row = static_cast<std::uint16_t>(10 * high_nibble(v) + low_nibble(v));
    sequencer.break_row = static_cast<std::uint8_t>(std::min(row, last_row));
}

void extended(ChannelState& c) { row_extended_effects[high_nibble(c.effect_param)](c); }

// Fxx: speed below 32, tempo (ticks per second = 2 x xx / 5) from 32 on.
void speed_or_tempo(ChannelState& c)
{
    const std::uint8_t xx = c.effect_param;
    if (xx == 0) return;
    if (xx < 32) {
        sequencer.ticks_per_row = xx;
        sequencer.ticks_left = xx;
    } else {
        set_tick_rate(2u * xx / 5);
    }
}

void fine_slide_up(ChannelState& c)
{
    const int period = c.period - low_nibble(c.effect_param);
    c.period = static_cast<std::uint16_t>(std::max<int>(period, min_period(c.finetune)));
}

void fine_slide_down(ChannelState& c)
{
    const int period = c.period + low_nibble(c.effect_param);
    c.period = static_cast<std::uint16_t>(std::min<int>(period, max_period(c.finetune)));
}

void fine_volume_up(ChannelState& c)
{
    c.volume = static_cast<std::uint16_t>(std::min(c.volume + low_nibble(c.effect_param), int{highest_volume}));
}

void fine_volume_down(ChannelState& c)
{
    c.volume = static_cast<std::uint16_t>(std::max(c.volume - low_nibble(c.effect_param), 0));
}

}  // namespace

const std::array<EffectHandler, 16> row_effects = {
    arpeggio, nothing,       nothing, tone_portamento, vibrato,    nothing,       nothing,  nothing,
    nothing,  sample_offset, nothing, position_jump,   set_volume, pattern_break, extended, speed_or_tempo,
};

const std::array<EffectHandler, 16> row_extended_effects = {
    nothing, fine_slide_up, fine_slide_down, nothing,          nothing, nothing, nothing, nothing,
    nothing, nothing,       fine_volume_up,  fine_volume_down, nothing, nothing, nothing, nothing,
};
