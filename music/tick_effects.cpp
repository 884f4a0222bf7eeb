// Effects on every tick of a row but its first.
#include <algorithm>

#include "music/effect_handlers.h"
#include "music/tables.h"

namespace {

std::uint16_t clamp_to_finetune(int period, std::uint16_t finetune)
{
    return static_cast<std::uint16_t>(std::clamp<int>(period, min_period(finetune), max_period(finetune)));
}

void nothing(ChannelState&) {}

void arpeggio(ChannelState& c) { derive_frequency(c, c.arpeggio_periods[c.arpeggio_step]); }

void portamento_up(ChannelState& c)
{
    c.period = static_cast<std::uint16_t>(std::max<int>(c.period - c.effect_param, min_period(c.finetune)));
    derive_frequency(c, c.period);
}

void portamento_down(ChannelState& c)
{
    c.period = static_cast<std::uint16_t>(std::min<int>(c.period + c.effect_param, max_period(c.finetune)));
    derive_frequency(c, c.period);
}

void tone_portamento_step(ChannelState& c, std::uint8_t speed)
{
    if (c.period < c.target_period)
        c.period = static_cast<std::uint16_t>(std::min<int>(c.period + speed, c.target_period));
    else if (c.period > c.target_period)
        c.period = static_cast<std::uint16_t>(std::max<int>(c.period - speed, c.target_period));
    derive_frequency(c, c.period);
}

// The vibrato bends only the frequency; `period` stays where the note put it. The phase
// advances before it is used; the first half of the wave raises the pitch.
void vibrato_step(ChannelState& c, std::uint8_t speed, std::uint8_t depth)
{
    c.vibrato_position = static_cast<std::uint8_t>(c.vibrato_position + 4 * speed);
    const int delta = vibrato_table[(c.vibrato_position / 4) % vibrato_steps] * depth / 128;
    int period = c.vibrato_position < 128 ? c.period - delta : c.period + delta;
    // Below zero counts as beyond the top of the range.
    if (period < 0) period = max_period(c.finetune);
    derive_frequency(c, clamp_to_finetune(period, c.finetune));
}

// 5xy and 6xy: both nibbles apply, up by x and down by y.
void volume_slide_both(ChannelState& c)
{
    const int volume = c.volume + high_nibble(c.effect_param) - low_nibble(c.effect_param);
    c.volume = static_cast<std::uint16_t>(std::clamp(volume, 0, int{highest_volume}));
}

void tone_portamento(ChannelState& c) { tone_portamento_step(c, c.effect_param); }

void vibrato(ChannelState& c) { vibrato_step(c, high_nibble(c.effect_param), low_nibble(c.effect_param)); }

void tone_portamento_and_slide(ChannelState& c)
{
    volume_slide_both(c);
    tone_portamento_step(c, c.porta_speed);
}

void vibrato_and_slide(ChannelState& c)
{
    volume_slide_both(c);
    vibrato_step(c, c.vibrato_speed, c.vibrato_depth);
}

// Axy: x alone counts when it is not 0.
void volume_slide(ChannelState& c)
{
    const std::uint8_t up = high_nibble(c.effect_param);
    const int volume = up != 0 ? c.volume + up : c.volume - low_nibble(c.effect_param);
    c.volume = static_cast<std::uint16_t>(std::clamp(volume, 0, int{highest_volume}));
}

void extended(ChannelState& c) { tick_extended_effects[high_nibble(c.effect_param)](c); }

bool at_tick_x(const ChannelState& c) { return c.tick_count == low_nibble(c.effect_param); }

void retrigger(ChannelState& c)
{
    if (!at_tick_x(c)) return;
    c.tick_count = 0;
    c.trigger = trigger_note;
}

// The voice stops moving through its sample; its volume stays.
void note_cut(ChannelState& c)
{
    if (!at_tick_x(c)) return;
    c.period = 0;
    c.frequency = 0;
}

void note_delay(ChannelState& c)
{
    if (at_tick_x(c)) start_note(c);
}

}  // namespace

const std::array<EffectHandler, 16> tick_effects = {
    arpeggio,          portamento_up, portamento_down, tone_portamento, vibrato,      tone_portamento_and_slide,
    vibrato_and_slide, nothing,       nothing,         nothing,         volume_slide, nothing,
    nothing,           nothing,       extended,        nothing,
};

const std::array<EffectHandler, 16> tick_extended_effects = {
    nothing, nothing,   nothing, nothing, nothing,  nothing,    nothing, nothing,
    nothing, retrigger, nothing, nothing, note_cut, note_delay, nothing, nothing,
};
