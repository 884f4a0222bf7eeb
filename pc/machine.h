// The emulated PC: one time base, the devices on its I/O bus, interrupt delivery to the
// processor, and the two ways time can pass (virtual and real).
//
// The show runs on one thread. It reaches the machine only at safe points (every port
// access, every read of a variable that interrupt code writes, every idle wait); there the
// machine brings its devices up to the present and delivers pending interrupts by calling
// the installed handler, exactly as a processor would between two instructions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pc/clock.h"
#include "pc/gf1.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace pc {

enum class TimeMode {
    virtual_time,  // deterministic: each port access costs one bus cycle, waits jump ahead
    real_time,     // the wall clock; waits sleep until the next device event
};

struct BusAccess {
    Time time;
    std::uint16_t port;
    std::uint16_t value;
    bool write;
    bool word;
    bool operator==(const BusAccess&) const = default;
};

struct Machine {
    TimeMode mode = TimeMode::virtual_time;
    Time now = 0;
    bool interrupt_flag = true;  // the processor's IF
    int interrupt_depth = 0;     // handlers running
    Pit pit;
    InterruptControllers pic;
    Vga vga;
    Keyboard keyboard;
    std::optional<Gf1> gf1;  // the wavetable card, when one is fitted
    std::int64_t retraces_seen = 0;

    // Idle detection: reads by a waiting loop since the machine last saw anything happen,
    // and the earliest moment any of them could read something else.
    int quiet_polls = 0;
    Time quiet_horizon = never;

    std::vector<BusAccess>* bus_tap = nullptr;
    // Dispatches an acknowledged interrupt line to its handler (the firmware's vectors).
    void (*dispatch_interrupt)(int line) = nullptr;
    // Called at the start of every vertical retrace with its number (1, 2, ...).
    std::function<void(std::int64_t)> on_retrace;
    // Real time: the wall clock's origin, in nanoseconds of a steady clock.
    std::int64_t wall_origin_ns = 0;
    // Real time: how far the emulated clock lags the wall clock (host work at retraces).
    Time real_time_debt = 0;
};

Machine& machine();

// A fresh machine at time 0, in the given time mode: PIT at 18.2 Hz, masks as DOS leaves
// them, mode 3 on the screen, no card fitted.
void machine_reset(TimeMode mode);

// Fits the wavetable card at base_port, at the present moment (a reset takes it out).
void fit_gf1(std::uint16_t base_port);

// Raise an edge on interrupt line 0..15 (2 arrives as 9).
void raise_irq(int line);

// Port access from the processor: a safe point that costs one bus cycle.
std::uint8_t port_read(std::uint16_t port);
std::uint16_t port_read_word(std::uint16_t port);
void port_write(std::uint16_t port, std::uint8_t value);
void port_write_word(std::uint16_t port, std::uint16_t value);

// Brings the devices up to the present and delivers pending interrupts.
void safe_point();
// A read by a waiting loop (see note_poll in show/platform.h).
void poll(const void* where, std::uint32_t value);

// Runs the devices up to `t` (which may not lie in the past), without delivering.
void advance_to(Time t);
// The next moment anything on the machine happens by itself.
Time next_event_time();
// Waits (virtual: jumps; real: sleeps) until the next device event and runs it.
void idle_until_next_event();

// Keys: queue a scan code at a time (at or after now).
void queue_key(Time when, std::uint8_t scan_code);

// Real time: the wall clock since the machine was reset, and the emulated present
// (the wall clock less what host work has held the machine back).
Time wall_now();
Time emulated_wall_now();

}  // namespace pc
