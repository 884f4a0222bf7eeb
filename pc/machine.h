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
#include "pc/firmware_state.h"
#include "pc/gf1.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace pc {

// In both modes every port access costs one bus cycle and every DOS call its time.
enum class TimeMode {
    virtual_time,  // deterministic: only those costs move the clock, waits jump ahead
    real_time,     // the wall clock, never behind the bus; waits sleep until the next event
};

// Real time: the wall clock the machine follows, in nanoseconds of a steady clock, and how
// a wait passes the time until a deadline on it (returning at or after the deadline).
// Tests give the machine a clock of their own.
std::int64_t steady_clock_ns();
void sleep_until_ns(std::int64_t deadline);
struct WallClock {
    std::int64_t (*now_ns)() = steady_clock_ns;
    void (*wait_until_ns)(std::int64_t deadline) = sleep_until_ns;
    // Whether the wall clock may carry the emulated clock along when the show's own work
    // between two waits outlasts the slack (below). Without that the emulated clock moves
    // exactly as in virtual time, whatever the host's load, so the sound and pictures are
    // the virtual run's; a host that falls behind by more than the slack moves the wall
    // clock's origin on instead: the show comes later, never otherwise.
    bool drags = true;
};

// Real time: how far the show's own work between two waits may carry the wall clock ahead
// of the emulated one before it drags the emulated clock along. Within it the emulated
// processor does that work in no time, as in virtual time, so interrupts fall among the
// show's accesses where they fall there; well under a frame, so nothing comes late.
constexpr Time real_time_slack = master_hz / 250;  // 4 ms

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
    FirmwareState firmware;  // what the DOS extender, DOS and the BIOS keep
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
    // Real time: the wall clock and its reading at time 0.
    WallClock wall_clock;
    std::int64_t wall_origin_ns = 0;
    // Real time: how far the emulated clock may lag the wall clock beyond the slack (host
    // work at retraces, a wake later than the slack).
    Time real_time_debt = 0;
    // Real time: the bus clock, the moment the machine last caught up with anything (a wait,
    // a delivered interrupt) plus what every port access and DOS call since has cost. The
    // emulated clock is never behind it (see emulated_wall_now).
    Time bus_time = 0;
};

namespace detail {
extern Machine the_machine;
}
// The one machine. A constant expression, so that references into it (the show's
// `video_memory`) are bound before any code runs.
constexpr Machine& machine() { return detail::the_machine; }

// A fresh machine at time 0, in the given time mode (real time following `clock`): PIT at
// 18.2 Hz, masks as DOS leaves them, mode 3 on the screen, no card fitted, the firmware's
// record empty (firmware_reset boots it).
void machine_reset(TimeMode mode, WallClock clock = {});

// Fits the wavetable card at base_port, at the present moment (a reset takes it out).
void fit_gf1(std::uint16_t base_port);

// Raise an edge on interrupt line 0..15 (2 arrives as 9).
void raise_irq(int line);

// Port access from the processor: a safe point that costs one bus cycle.
std::uint8_t port_read(std::uint16_t port);
std::uint16_t port_read_word(std::uint16_t port);
void port_write(std::uint16_t port, std::uint8_t value);
void port_write_word(std::uint16_t port, std::uint16_t value);

// What a port access or a DOS call costs the processor; the next safe point brings the
// devices up to the time that has passed.
void spend(Time cost);
// Brings the devices up to the present and delivers pending interrupts.
void safe_point();
// A read by a waiting loop (see note_poll in platform/platform.h).
void poll(const void* where, std::uint32_t value);

// Runs the devices up to `t` (which may not lie in the past), without delivering.
void advance_to(Time t);
// The next moment anything on the machine happens by itself.
Time next_event_time();
// Waits (virtual: jumps; real: sleeps) until the next device event and runs it.
void idle_until_next_event();

// Keys: queue a scan code at a time (at or after now).
void queue_key(Time when, std::uint8_t scan_code);

// Goes on in real time with the wall clock reading `reads` now: the machine's present
// after a stretch in virtual time or a pause, a little ahead of it to run fast.
void set_wall_clock(Time reads);

// Real time: the wall clock since the machine was reset, and that less what host work at
// retraces has held the machine back. The emulated clock is the later of the bus clock and
// that present less a few milliseconds the show's own work may take; every wait sleeps
// until its event's wall time, which pays back a burst of accesses that ran ahead.
Time wall_now();
Time emulated_wall_now();

}  // namespace pc
