// Where each part of the show begins, found by running the show silently in virtual time
// (no outputs, no console text), and the time of a retrace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "host/session/options.h"
#include "host/session/show_parts.h"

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

// Follows a run of the show from its first retrace and notes where each part begins, as
// the mapping run does: what the window host's title shows before it has the map.
class PartFollower {
public:
    // At each retrace of the run; `need_pixels`: the pixels' checksum is wanted in any
    // palette (else only where a page could begin). Returns the part that begins here.
    std::optional<std::size_t> see(std::int64_t frame, bool need_pixels = false);
    // The first retrace of each part reached so far (show_part_names).
    const std::vector<std::int64_t>& starts() const;
    // The checksum of the pixels at the last retrace seen, when `need_pixels`; else, in a
    // page's palette, the bare background's when they are that background (else 0).
    std::uint32_t pixels_crc() const { return look_.pixels_crc; }

private:
    std::optional<PartFinder> finder_;
    ScreenLook look_;
};

// Maps the parts of the show as the options run it (the card, --data), up to
// and including the part `until` when one is given, else to the show's end (or, without
// the card, to its hold).
// `at_screen` is called at every retrace of the run in the show's graphics mode, with the
// screen as the show leaves it there (the window's previews are taken so).
PartMap map_show_parts(const HostOptions& options, std::optional<std::size_t> until = std::nullopt,
                       const std::function<void(std::int64_t frame)>& at_screen = {});

// "m:ss.cc".
void format_show_time(double seconds, char (&text)[32]);

// --list-parts: the table of parts (name, first retrace, time).
void print_part_map(const PartMap& map, std::FILE* out);
// --list-parts: maps the show with the card as the options set it and prints the table;
// returns the exit status.
int list_parts(const HostOptions& options);
