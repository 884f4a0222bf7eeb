// The extender's interrupt vectors: a protected-mode handler and a real-mode vector for
// each of the 16 hardware lines, the system's own handlers behind them, and the
// processor's side of the port bus.
#include <type_traits>
#include <utility>

#include "pc/firmware/internal.h"
#include "pc/machine.h"
#include "platform/platform.h"

namespace pc {
namespace {

static_assert(std::is_same_v<FirmwareState::Handler, IrqHandler>);

FirmwareState& state() { return machine().firmware; }

void send_end_of_interrupt(int line)
{
    if (line >= 8) port_write(0xA0, 0x20);
    port_write(0x20, 0x20);
}

// What DOS and the BIOS do with a line nobody else claimed: the keyboard's code is read
// and dropped, everything is acknowledged.
void system_handler(int line)
{
    if (line == 1) port_read(0x60);
    send_end_of_interrupt(line);
}

void dispatch(int line)
{
    const FirmwareState& s = state();
    IrqHandler handler = in_real_mode() ? s.real_mode_vectors[line] : s.protected_handlers[line];
    if (handler) handler();
    else system_handler(line);
}

}  // namespace

void reset_interrupts()
{
    Machine& m = machine();
    FirmwareState& s = m.firmware;
    s.protected_handlers.fill(nullptr);
    s.real_mode_vectors.fill(nullptr);
    s.real_mode_depth = 0;
    m.dispatch_interrupt = dispatch;
    s.saved_master_mask = m.pic.master.imr;
    s.saved_slave_mask = m.pic.slave.imr;
}

void restore_interrupts_for_exit()
{
    FirmwareState& s = state();
    disable_interrupts();
    port_write(0x21, s.saved_master_mask);
    port_write(0xA1, s.saved_slave_mask);
    s.protected_handlers.fill(nullptr);
    s.real_mode_vectors.fill(nullptr);
    enable_interrupts();
}

bool in_real_mode() { return state().real_mode_depth > 0; }

void enter_real_mode()
{
    ++state().real_mode_depth;
    Machine& m = machine();
    spend(dos_call_cost_us * (master_hz / 1'000'000));
    // DOS runs with interrupts enabled; what arrived meanwhile takes the real-mode vectors.
    const bool flag = m.interrupt_flag;
    m.interrupt_flag = true;
    safe_point();
    m.interrupt_flag = flag;
}

void leave_real_mode() { --state().real_mode_depth; }

}  // namespace pc

IrqHandler get_irq_handler(int line) { return line >= 0 && line < 16 ? pc::state().protected_handlers[line] : nullptr; }

void set_irq_handler(int line, IrqHandler handler)
{
    if (line >= 0 && line < 16) pc::state().protected_handlers[line] = handler;
}

RealModeVector hook_real_mode_irq(int line, IrqHandler handler)
{
    if (line < 0 || line >= 16) return {};
    return RealModeVector{std::exchange(pc::state().real_mode_vectors[line], handler)};
}

void restore_real_mode_irq(int line, RealModeVector saved)
{
    if (line >= 0 && line < 16) pc::state().real_mode_vectors[line] = saved.handler;
}

void set_irq_masked(int line, bool masked)
{
    if (line < 0 || line >= 16) return;
    const std::uint16_t port = line < 8 ? 0x21 : 0xA1;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (line & 7));
    const std::uint8_t mask = pc::port_read(port);
    pc::port_write(port, masked ? static_cast<std::uint8_t>(mask | bit) : static_cast<std::uint8_t>(mask & ~bit));
}

std::uint8_t in_port(std::uint16_t port) { return pc::port_read(port); }
std::uint16_t in_port_word(std::uint16_t port) { return pc::port_read_word(port); }
void out_port(std::uint16_t port, std::uint8_t value) { pc::port_write(port, value); }
void out_port_word(std::uint16_t port, std::uint16_t value) { pc::port_write_word(port, value); }

void disable_interrupts() { pc::machine().interrupt_flag = false; }

void enable_interrupts()
{
    pc::machine().interrupt_flag = true;
    pc::safe_point();
}

void interrupt_safe_point() { pc::safe_point(); }
void note_poll(const void* where, std::uint32_t value) { pc::poll(where, value); }
