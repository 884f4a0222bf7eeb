// Where each part of the show begins, found by running the show silently in virtual time
// (no outputs, no console text), and the time of a retrace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/options.h"

struct PartMap {
    bool with_card = false;
    std::vector<std::int64_t> starts;  // the first retrace of each part reached (show_part_names)
    // Without the card: the first retrace of the hold at the page before the figure, where
    // the show waits for the music until Esc (0: not reached).
    std::int64_t hold_frame = 0;
    std::int64_t last_frame = 0;  // the last retrace the mapping run saw
    bool ended = false;           // the show returned to DOS (with the card: its end)
    int status = 0;               // the show's exit status when it ended (1: a file is missing)
};

// Maps the parts of the show as the process's settings run it (ULTRASND, --data), up to
// and including the part `until` when one is given, else to the show's end (or, without
// the card, to its hold).
PartMap map_show_parts(const HostOptions& options, std::optional<std::size_t> until = std::nullopt);

// Seconds from the machine's start to the start of retrace `frame`.
double retrace_seconds(std::int64_t frame);
// The first retrace that starts at or after `seconds`.
std::int64_t retrace_at_seconds(double seconds);
// "m:ss.cc".
void format_show_time(double seconds, char (&text)[32]);

// --list-parts: the table of parts (name, first retrace, time).
void print_part_map(const PartMap& map, std::FILE* out);
// --list-parts: maps the show with the card as ULTRASND sets it (240,1,1,5 when it is not
// set) and prints the table; returns the exit status.
int list_parts(const HostOptions& options);
