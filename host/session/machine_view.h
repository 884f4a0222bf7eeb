// The machine as the hosts reach it, on the thread that runs the session, between two of
// the show's steps (at a retrace, or from the page between two of the machine's runs). The
// session layer is the one that holds pc::machine(); the hosts go through here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct ScreenView {
    unsigned mode;
    std::span<const std::uint8_t, 64000> pixels;  // mode 13h's palette indices
    std::span<const std::uint8_t, 768> dac;       // 6-bit red, green, blue per entry
};
// The screen as it stands now.
ScreenView current_screen();

// The rate the sound card's output runs at, and that exactly (numerator / denominator Hz);
// nothing when no card is fitted.
std::optional<std::uint32_t> card_rate_hz();
struct ExactRate {
    std::uint32_t numerator, denominator;
};
std::optional<ExactRate> card_exact_rate();

// A set-1 code for the emulated keyboard, at the machine's present moment.
void press_key(std::uint8_t code);

// ---- The window host's time control ---------------------------------------------------
bool in_virtual_time();
// The next retrace is run to in virtual time (a paused step), then real time resumes.
void run_to_next_retrace_in_virtual_time();
// Real time goes on from the machine's present moment (after a pause or a step).
void wall_clock_from_now();
// Whether a machine that falls behind the wall clock is carried along (skipping emulated
// time, as a slow PC would) or runs on later, exactly as in virtual time.
void wall_clock_carries_machine(bool carries);
// Fast: the wall clock jumps `ticks` ahead of the later of the machine's time and its own.
void wall_clock_ahead(std::int64_t ticks);
// The page was paused for `nanoseconds`: the wall clock's origin moves on with it.
void wall_clock_paused_for(std::int64_t nanoseconds);
