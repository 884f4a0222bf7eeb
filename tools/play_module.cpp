// Plays a module through the player and the card alone, in virtual time, exactly as the
// show's music runs (the card's timer interrupt drives it), and writes the sound and a log
// of the rows: play_module MODULE_FOLDER OUT_WAV ROW_LOG [MAX_SECONDS]
//
// A log line per row, at the moment its notes reach the card (the interrupt after the one
// that read it): seconds position row notes speed tempo, where notes has bit n set when
// channel n starts a note at once and tempo is the last tempo command (125 at the start).
// It stops a second after the song's first pass, when it returns to an earlier pattern.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "music/card.h"
#include "music/channels.h"
#include "music/module.h"
#include "music/player.h"
#include "music/sequencer.h"
#include "music/song_state.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "show/platform.h"
#include "support/wav.h"
#include "tools/player_machine.h"

namespace {

struct RowSeen {
    bool due = false;
    std::uint16_t position = 0, row = 0, notes = 0, speed = 0, tempo = 0;
};

RowSeen pending;
std::FILE* row_log = nullptr;
std::uint16_t tempo = 125;
std::uint16_t pattern_position = 0;
bool first_pass_over = false;
pc::Time first_pass_end = 0;
pc::Time music_start = 0;  // the log's times count from start_music

double seconds(pc::Time t) { return static_cast<double>(t) / static_cast<double>(pc::master_hz); }

void logged_interrupt()
{
    const pc::Time now = pc::machine().now;
    if (pending.due && !first_pass_over)
        std::fprintf(row_log, "%.6f %u %u %u %u %u\n", seconds(now - music_start), pending.position, pending.row, pending.notes,
                     pending.speed, pending.tempo);
    pending.due = false;
    const bool reads_row = ticks_left == 1;
    const std::uint16_t row_before = song_row.raw();
    music_interrupt();
    if (!reads_row || first_pass_over) return;

    const std::uint16_t position = song_position.raw();
    const bool new_pattern = position != pattern_position || song_row.raw() <= row_before;
    if (new_pattern && pattern_position != 0 && position <= pattern_position) {
        first_pass_over = true;
        first_pass_end = now;
        return;
    }
    if (new_pattern) pattern_position = position;
    RowSeen seen{true, position, static_cast<std::uint16_t>(song_row.raw() - 1), 0, ticks_per_row, 0};
    for (std::uint32_t n = 0; n < channels.size(); ++n) {
        const std::uint32_t at = row_pointer - row_bytes + 4 * n;
        if (at + 4 <= pattern_data.size() && (pattern_data[at + 2] & 0x0F) == 0x0F && pattern_data[at + 3] >= 32)
            tempo = pattern_data[at + 3];
        if (channels[n].trigger == trigger_note) seen.notes = static_cast<std::uint16_t>(seen.notes | 1u << n);
    }
    seen.tempo = tempo;
    pending = seen;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MODULE_FOLDER OUT_WAV ROW_LOG [MAX_SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string wav_path = std::filesystem::absolute(argv[2]).string();
    const std::string log_path = std::filesystem::absolute(argv[3]).string();
    const double max_seconds = argc > 4 ? std::strtod(argv[4], nullptr) : 600.0;
    if (!boot_with_module(argv[1])) return 1;
    row_log = std::fopen(log_path.c_str(), "w");
    WavWriter wav;
    if (!row_log || !wav.open(wav_path, pc::gf1_rate_numerator() / pc::gf1_rate_denominator())) {
        std::fprintf(stderr, "cannot write %s or %s\n", wav_path.c_str(), log_path.c_str());
        return 1;
    }
    // Only the audio is taken; the sound starts with the card's first interrupt.
    pc::gf1_render_to(pc::machine().now);
    std::vector<std::int16_t> audio;
    pc::gf1_take_output(audio);

    music_start = pc::machine().now;
    start_music();
    set_irq_handler(player_card_line, logged_interrupt);
    reset_channels();
    const pc::Time limit = static_cast<pc::Time>(max_seconds * static_cast<double>(pc::master_hz));
    while (pc::machine().now < limit && !(first_pass_over && pc::machine().now > first_pass_end + pc::master_hz)) {
        pc::idle_until_next_event();
        pc::gf1_render_to(pc::machine().now);
        audio.clear();
        pc::gf1_take_output(audio);
        wav.write(audio);
    }
    stop_music();
    const bool ok = wav.close() && std::fclose(row_log) == 0;
    return ok ? 0 : 1;
}
