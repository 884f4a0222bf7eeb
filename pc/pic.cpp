#include "pc/pic.h"

#include <bit>

namespace pc {

namespace {
constexpr int cascade_line = 2;

// The lowest set bit's number, or -1 for none. Every port access asks: no loop.
int lowest_bit(std::uint8_t bits) { return bits == 0 ? -1 : std::countr_zero(bits); }
}  // namespace

int Pic8259::pending() const
{
    const int request = lowest_bit(static_cast<std::uint8_t>(irr & ~imr));
    if (request < 0) return -1;
    const int in_service = lowest_bit(isr);
    // Fully nested mode: a request waits while one of equal or higher priority is served.
    if (in_service >= 0 && in_service <= request) return -1;
    return request;
}

void Pic8259::acknowledge(int line)
{
    irr = static_cast<std::uint8_t>(irr & ~(1u << line));
    isr = static_cast<std::uint8_t>(isr | (1u << line));
}

void Pic8259::end_of_interrupt()
{
    const int line = lowest_bit(isr);
    if (line >= 0) isr = static_cast<std::uint8_t>(isr & ~(1u << line));
}

void Pic8259::write_command(std::uint8_t value)
{
    if ((value & 0x18) == 0x00) {  // OCW2
        const int kind = value >> 5;
        if (kind == 1) end_of_interrupt();                                                // 20h: non-specific EOI
        else if (kind == 3) isr = static_cast<std::uint8_t>(isr & ~(1u << (value & 7)));  // specific EOI
    } else if ((value & 0x18) == 0x08) {                                                  // OCW3
        if (value & 0x02) read_isr = (value & 0x01) != 0;
    } else if (value & 0x10) {  // ICW1: re-initialisation clears the state
        irr = isr = imr = 0;
        read_isr = false;
    }
}

void InterruptControllers::raise(int line)
{
    if (line < 0 || line > 15) return;
    if (line == cascade_line) line = 9;  // IRQ 2 on the bus is wired to the slave's line 9
    if (line < 8) master.irr = static_cast<std::uint8_t>(master.irr | (1u << line));
    else slave.irr = static_cast<std::uint8_t>(slave.irr | (1u << (line - 8)));
}

int InterruptControllers::pending() const
{
    if ((master.irr | slave.irr) == 0) return -1;  // nearly always: nothing requested
    // The slave's output is a request on the master's cascade line while it has one.
    Pic8259 view = master;
    if (slave.pending() >= 0) view.irr = static_cast<std::uint8_t>(view.irr | (1u << cascade_line));
    const int line = view.pending();
    if (line != cascade_line) return line;
    const int slave_line = slave.pending();
    return slave_line >= 0 ? 8 + slave_line : -1;
}

int InterruptControllers::acknowledge_requested()
{
    const int line = pending();
    if (line < 0) return -1;
    if (line >= 8) {
        slave.acknowledge(line - 8);
        master.acknowledge(cascade_line);
    } else {
        master.acknowledge(line);
    }
    return line;
}

std::uint8_t InterruptControllers::read(std::uint16_t port) const
{
    switch (port) {
    case 0x20: return master.read_command();
    case 0x21: return master.imr;
    case 0xA0: return slave.read_command();
    case 0xA1: return slave.imr;
    default: return 0xFF;
    }
}

void InterruptControllers::write(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case 0x20: master.write_command(value); break;
    case 0x21: master.imr = value; break;
    case 0xA0: slave.write_command(value); break;
    case 0xA1: slave.imr = value; break;
    default: break;
    }
}

}  // namespace pc
