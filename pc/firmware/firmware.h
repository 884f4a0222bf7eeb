// The DOS extender, DOS and the BIOS of our PC: what a host sets up before it runs the
// show, and how the show's exit reaches the host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace pc {

// exit_to_dos unwinds to the host with this.
struct DosExit {
    std::uint8_t status;
};

struct PoolSizes {
    std::uint32_t low = 512 * 1024;         // conventional memory, from linear 20000h up to A0000h
    std::uint32_t high = 15 * 1024 * 1024;  // extended memory of a 16 MB machine
};

// Boots the firmware on a freshly reset machine: empty pools, the system's interrupt
// handlers, the environment block taken from the process environment.
void firmware_reset(PoolSizes sizes = {});

// After firmware_reset: gives the environment block `name` = `value` in place of any entry
// of that name, or (no value) removes it, as a machine's own configuration sets variables.
void set_environment_variable(std::string_view name, std::optional<std::string_view> value);

// Where console output goes (standard output unless a host or test says otherwise);
// returns where it went before.
std::function<void(std::string_view)> set_console_output(std::function<void(std::string_view)> sink);

// The first retrace whose picture anybody looks at (the show learns it through
// unseen_retraces); a reset makes it 0, every one. A run served from a later retrace sets
// it before the show starts.
void set_first_seen_retrace(std::int64_t retrace);

// True while a real-mode service runs (interrupts then take the real-mode vectors).
bool in_real_mode();

// What a real-mode service call costs the emulated clock (in either time mode).
constexpr std::int64_t dos_call_cost_us = 20;

}  // namespace pc
