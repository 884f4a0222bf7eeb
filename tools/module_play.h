// The loaded module played through the player and the card alone, in virtual time, exactly
// as the show's music runs (the card's timer interrupt drives it), with a record of every
// row the player reads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

struct PlayedRow {
    // When the row's notes reach the card (the interrupt after the one that read it), in
    // seconds from start_music.
    double seconds = 0;
    std::uint16_t position = 0;  // 1 + the order-list index the row was read at
    std::uint16_t row = 0;       // the index of the row read in its pattern
    std::uint16_t notes = 0;     // bit n set when channel n starts a note at once
    std::uint16_t speed = 0;     // ticks per row after the row's commands
    std::uint16_t tempo = 0;     // the last tempo command read (125 before any)
};

enum class SongEnd {
    repeated,    // an (order, row) pair was read a second time
    time_limit,  // the time ran out first
};

// Plays the module that boot_with_module loaded, from start_music on. The song's pass ends
// when the player reads an (order, row) pair it has read before (that row is not reported);
// the sound goes on for a second after it. Stops early when `max_seconds` of music have
// played. Each row read comes to `on_row`, the card's output to `on_sound` as it renders.
SongEnd play_loaded_module(double max_seconds, const std::function<void(const PlayedRow&)>& on_row,
                           const std::function<void(std::span<const std::int16_t>)>& on_sound);
