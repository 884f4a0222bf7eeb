// Random port accesses, keys and waits to the PC's own devices: the timer, the two
// interrupt controllers, the VGA and the keyboard, every interrupt taken by the system's
// handler. A timer count below 8 would raise line 0 faster than any handler returns (a
// real PC livelocks too), so a count the show never writes is raised to 8.
#include <algorithm>
#include <array>

#include "fuzz/fuzz_targets.h"
#include "fuzz/harness.h"
#include "fuzz/port_script.h"
#include "pc/machine.h"

namespace {

constexpr std::uint32_t smallest_count = 8;
// Up to this much virtual time for one input.
constexpr pc::Time longest_run = pc::master_hz / 2;

std::uint16_t port_from(std::uint8_t choice) { return fuzz::pc_device_ports[choice % fuzz::pc_device_ports.size()]; }

// The value to write to `port` instead of `value`, so that the timer never loads a count
// below the smallest.
std::uint8_t kept_above_smallest_count(std::uint16_t port, std::uint8_t value)
{
    const pc::Pit& pit = pc::machine().pit;
    if (port != 0x40) return value;
    std::uint32_t count = smallest_count;
    if (pit.access == 1) count = value;
    else if (pit.access == 3 && pit.write_high_next) count = pit.written_low | std::uint32_t{value} << 8;
    if (count == 0 || count >= smallest_count) return value;
    // Low byte alone: the smallest count; the high byte of a pair: 1, making it 256 or more.
    return pit.access == 1 ? static_cast<std::uint8_t>(smallest_count) : 1;
}

void write(std::uint16_t port, std::uint8_t value) { pc::port_write(port, kept_above_smallest_count(port, value)); }

}  // namespace

int fuzz_pc_ports(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    namespace op = fuzz::pc_op;
    fuzz::FreshMachine machine;
    pc::Machine& m = pc::machine();
    fuzz::bound_interrupt_delivery(4, 2'000'000);
    const pc::Time until = m.now + longest_run;
    fuzz::Reader in(data, size);
    pc::Time before = m.now;
    try {
        while (!in.done()) {
            switch (in.byte() % 8) {
            case op::write:
            case op::write + 1: {  // operands in their order: the port first
                const std::uint16_t port = port_from(in.byte());
                write(port, in.byte());
                break;
            }
            case op::read: pc::port_read(port_from(in.byte())); break;
            case op::timer:  // programmed in one go: the control word, then the count
                write(0x43, static_cast<std::uint8_t>(in.byte() & 0x3F));
                write(0x40, in.byte());
                write(0x40, in.byte());
                break;
            case op::key: {
                const pc::Time when = m.now + pc::Time{in.byte()} * fuzz::key_unit;
                pc::queue_key(when, in.byte());
                pc::safe_point();
                break;
            }
            case op::wait: {
                const pc::Time step = pc::Time{in.byte() + 1} * fuzz::pc_wait_unit;
                if (m.now < until) pc::advance_to(std::min(until, m.now + step));
                pc::safe_point();
                break;
            }
            case op::idle:
                if (m.now < until) pc::idle_until_next_event();
                break;
            default:  // op::interrupt_flag
                m.interrupt_flag = (in.byte() & 1) != 0;
                pc::safe_point();
                break;
            }
            check(m.now >= before, "time never runs backwards");
            before = m.now;
            // A read of the keyboard may make its next key due at the next safe point; the
            // clocks never leave an event behind them.
            check(std::min(m.pit.next_edge(), pc::Vga::retrace_start(m.retraces_seen + 1)) > m.now,
                  "no timer or retrace event left behind");
            check(m.retraces_seen == pc::Vga::retraces_until(m.now), "every retrace up to now seen once");
        }
    } catch (const fuzz::Runaway& runaway) {
        check(false, runaway.what);
    }
    return 0;
}
