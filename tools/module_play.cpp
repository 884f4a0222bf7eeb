#include "tools/module_play.h"

#include <bitset>
#include <vector>

#include "music/card.h"
#include "music/channels.h"
#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "tools/player_machine.h"

namespace {

constexpr std::uint8_t effect_speed_or_tempo = 0xF;
constexpr std::uint8_t lowest_tempo = 32;

// The state of one run, for the interrupt handler the card calls.
struct Run {
    const std::function<void(const PlayedRow&)>* on_row = nullptr;
    PlayedRow pending;
    bool row_due = false;
    std::uint16_t tempo = 125;
    std::bitset<order_table_size * rows_per_pattern> read;  // the (order, row) pairs read so far
    bool repeated = false;
    pc::Time repeated_at = 0;
    pc::Time music_start = 0;
};

Run run;

double seconds_since_start(pc::Time t)
{
    return static_cast<double>(t - run.music_start) / static_cast<double>(pc::master_hz);
}

// The row the interrupt just read: process_row leaves row_pointer one row past it, and the
// order position it was read at in song_position (the song counters say where the next row
// comes from once a Bxx or Dxx has run, so they cannot tell it).
PlayedRow row_just_read()
{
    const std::uint32_t at = sequencer.row_pointer - row_bytes;
    PlayedRow row{0.0, song_position.raw(),     static_cast<std::uint16_t>(at % pattern_bytes / row_bytes),
                  0,   sequencer.ticks_per_row, 0};
    const std::span<const std::uint8_t> patterns = song.pattern_data;
    for (std::uint32_t n = 0; n < sequencer.channels.size(); ++n) {
        const std::uint32_t cell = at + 4 * n;
        if (cell + 4 <= patterns.size() && (patterns[cell + 2] & 0x0F) == effect_speed_or_tempo &&
            patterns[cell + 3] >= lowest_tempo)
            run.tempo = patterns[cell + 3];
        if (sequencer.channels[n].trigger == trigger_note) row.notes = static_cast<std::uint16_t>(row.notes | 1u << n);
    }
    row.tempo = run.tempo;
    return row;
}

void logged_interrupt()
{
    const pc::Time now = pc::machine().now;
    if (run.row_due) {
        run.pending.seconds = seconds_since_start(now);
        (*run.on_row)(run.pending);
    }
    run.row_due = false;
    const bool reads_row = sequencer.ticks_left == 1;
    music_interrupt();
    if (!reads_row || run.repeated) return;

    const PlayedRow row = row_just_read();
    const std::size_t pair = std::size_t{row.position - 1u} * rows_per_pattern + row.row;
    if (run.read.test(pair)) {
        run.repeated = true;
        run.repeated_at = now;
        return;
    }
    run.read.set(pair);
    run.pending = row;
    run.row_due = true;
}

}  // namespace

SongEnd play_loaded_module(double max_seconds, const std::function<void(const PlayedRow&)>& on_row,
                           const std::function<void(std::span<const std::int16_t>)>& on_sound)
{
    // Only the music is taken; the sound starts with the card's first interrupt.
    std::vector<std::int16_t> audio;
    pc::machine().gf1->render_to(pc::machine().now);
    pc::machine().gf1->take_output(audio);

    run = Run{};
    run.on_row = &on_row;
    run.music_start = pc::machine().now;
    start_music();
    set_irq_handler(player_card_line, logged_interrupt);
    reset_channels();
    const pc::Time limit = run.music_start + static_cast<pc::Time>(max_seconds * static_cast<double>(pc::master_hz));
    while (pc::machine().now < limit && !(run.repeated && pc::machine().now > run.repeated_at + pc::master_hz)) {
        pc::idle_until_next_event();
        pc::machine().gf1->render_to(pc::machine().now);
        audio.clear();
        pc::machine().gf1->take_output(audio);
        on_sound(audio);
    }
    stop_music();
    return run.repeated ? SongEnd::repeated : SongEnd::time_limit;
}
