// Plays a module through the player and the card alone, in virtual time, exactly as the
// show's music runs (the card's timer interrupt drives it), and writes the sound and a log
// of the rows: play_module MODULE_FOLDER OUT_WAV ROW_LOG [MAX_SECONDS]
//
// A log line per row read, at the moment its notes reach the card (the interrupt after the
// one that read it): seconds position row notes speed tempo, where position is 1 + the
// order-list index, row the index of the row in its pattern, notes has bit n set when
// channel n starts a note at once and tempo is the last tempo command (125 at the start).
// It stops a second after the song's first pass, when the player reads an (order, row) pair
// a second time, or at MAX_SECONDS (600 unless given), which it then says on standard error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/machine.h"
#include "support/wav.h"
#include "tools/module_play.h"
#include "tools/player_machine.h"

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
    std::FILE* row_log = std::fopen(log_path.c_str(), "w");
    WavWriter wav;
    if (!row_log || !wav.open(wav_path, pc::machine().gf1->rate_hz())) {
        std::fprintf(stderr, "cannot write %s or %s\n", wav_path.c_str(), log_path.c_str());
        if (row_log) std::fclose(row_log);
        return 1;
    }
    const SongEnd end = play_loaded_module(
        max_seconds,
        [row_log](const PlayedRow& r) {
            std::fprintf(row_log, "%.6f %u %u %u %u %u\n", r.seconds, r.position, r.row, r.notes, r.speed, r.tempo);
        },
        [&wav](std::span<const std::int16_t> sound) { wav.write(sound); });
    if (end == SongEnd::time_limit)
        std::fprintf(
            stderr, "play_module: stopped at the time limit of %g s before the song came back to a row it had played\n",
            max_seconds);
    const bool ok = wav.close() && std::fclose(row_log) == 0;
    return ok ? 0 : 1;
}
