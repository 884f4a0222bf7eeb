// The two cascaded 8259A interrupt controllers of an AT: master lines 0..7 on ports
// 20h/21h, slave lines 8..15 on A0h/A1h, the slave's output on master line 2.
// Requests are edge-triggered and stay pending (one per line) until delivered.
#pragma once

#include <cstdint>

namespace pc {

struct Pic8259 {
    std::uint8_t irr = 0;   // requests waiting
    std::uint8_t isr = 0;   // requests in service
    std::uint8_t imr = 0;   // masked lines
    bool read_isr = false;  // OCW3: what a read of the command port returns

    // The line (0..7) that would be delivered next, or -1.
    int pending() const;
    void acknowledge(int line);
    void end_of_interrupt();  // non-specific: the highest-priority line in service
    void write_command(std::uint8_t value);
    std::uint8_t read_command() const { return read_isr ? isr : irr; }
};

struct InterruptControllers {
    Pic8259 master;
    Pic8259 slave;

    void raise(int line);  // an edge on line 0..15
    // The line (0..15) that would be delivered now, or -1.
    int pending() const;
    // Moves the pending line into service and returns it (-1 when none). Every safe point
    // asks, and nearly always nothing is requested.
    int acknowledge() { return (master.irr | slave.irr) == 0 ? -1 : acknowledge_requested(); }
    int acknowledge_requested();
    bool handles(std::uint16_t port) const { return port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1; }
    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t value);
};

}  // namespace pc
