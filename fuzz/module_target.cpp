// The module file through the loader and the sequencer: the card at 240h with its line
// masked, so that each tick is one call of the music interrupt, as the tick trace runs it,
// and a millisecond of the card's output between ticks.
#include "fuzz/fuzz_targets.h"
#include "fuzz/harness.h"
#include "music/card.h"
#include "music/channels.h"
#include "music/module.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "pc/firmware/firmware.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "platform/platform.h"

namespace {

constexpr int ticks_played = 300;
constexpr int card_line = 5;
// Beyond this the file and its patterns may not fit the pools: running out is the show's
// own exit then.
constexpr std::size_t largest_file_that_fits = 1024 * 1024;

void check_song_state(std::vector<std::int16_t>& output)
{
    using fuzz::check;
    check(song_position.raw() >= 1 && song_position.raw() <= order_table_size, "song_position within the order list");
    check(song_row.raw() <= rows_per_pattern, "song_row within the pattern");
    check(sequencer.ticks_per_row >= 1, "at least one tick a row");
    for (const ChannelState& ch : sequencer.channels) {
        check(ch.volume <= 63, "channel volume within 0..63");
        check(ch.period <= 907, "channel period within the period table");
        check(ch.sample <= sample_slots, "channel sample within 0..31");
        check(ch.finetune <= 15, "channel finetune within 0..15");
        check(ch.start_offset == 0 || ch.start_offset < ch.end_offset, "a start offset inside the sample");
        check(std::uint32_t{ch.end_offset} + ch.sample_address <= card_memory_size,
              "the sample's end inside card memory");
    }
    pc::advance_to(pc::machine().now + pc::master_hz / 1000);
    pc::Gf1& card = *pc::machine().gf1;
    card.render_to(pc::machine().now);
    output.clear();
    card.take_output(output);
    check(output.size() % 2 == 0, "the card's output in whole stereo frames");
}

}  // namespace

int fuzz_module(const std::uint8_t* data, std::size_t size)
{
    fuzz::FreshMachine machine;
    machine.write_file("vompa.mod", {data, size});
    pc::fit_gf1(0x240);
    card_settings.card_base_port = 0x240;
    card_settings.card_irq = card_line;
    card_settings.card_present = 1;
    bool loaded = false;
    try {
        loaded = load_module();
    } catch (const pc::DosExit&) {
        fuzz::check(size > largest_file_that_fits, "memory runs out only for a large file");
        return 0;
    }
    fuzz::check(loaded == (size >= module_header_size), "every file of a whole header loads");
    if (!loaded) return 0;
    fuzz::check(song.card_memory_top <= card_memory_size, "the samples within card memory");

    start_music();
    set_irq_masked(card_line, true);
    reset_channels();
    std::vector<std::int16_t> output;
    for (int tick = 0; tick < ticks_played; ++tick) {
        music_interrupt();
        check_song_state(output);
    }
    stop_music();
    return 0;
}
