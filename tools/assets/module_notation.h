// A small tracker-like notation for the song, read when the module is generated.
//
//   title TEXT
//   phrase NAME [@inst]       rows for one channel, until "end"
//   pattern NAME              "chN: rows..." lines (N = 0..3, lines append), until "end";
//                             "rows N [next R]" ends it after N rows (a pattern break to
//                             row R of the next pattern), "fx ROW CH EFF" sets one effect
//   order NAME NAME ...       the song's order list (lines append)
//   restart N                 the order index the song continues at after its end
//
// Rows are tokens: "." an empty row, ".N" N empty rows, "|" a bar line (ignored), "^" a cut
// (volume 0), "*NAME" a phrase (optionally "+N"/"-N" semitones, "xN" times), or a cell
// [NOTE][@inst][/EFF]: NOTE as C-1 .. B-3 (C#2 for sharps), EFF three hex digits.
// A note without @inst takes the phrase's instrument. "#" at the start of a word starts a
// comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assets/module_format.h"

struct ParsedSong {
    std::string title;
    std::vector<std::string> pattern_names;
    std::vector<ModulePattern> patterns;
    std::vector<std::uint8_t> order;
    std::uint8_t restart_position = 0;
};

// `instruments` lists the aliases of samples 1, 2, ... Throws std::runtime_error with the
// line number on any error.
ParsedSong parse_song(std::string_view text, const std::vector<std::string>& instruments);

// Period of note 0..35 (C-1 .. B-3) at finetune 0.
std::uint16_t note_period(int note);
