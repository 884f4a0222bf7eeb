// Random port accesses to the sound card at 240h, with waits between them so that its
// voices, ramps and timers run: every line it can raise unmasked, each interrupt taken by
// the system's handler.
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "fuzz/harness.h"
#include "fuzz/port_script.h"
#include "pc/gf1.h"
#include "pc/machine.h"

namespace {

using fuzz::card_base;
// Up to this much virtual time for one input: about three seconds of output.
constexpr pc::Time longest_run = 3 * pc::master_hz;

std::uint16_t port_from(std::uint8_t choice)
{
    return static_cast<std::uint16_t>(card_base + fuzz::card_port_offsets[choice % fuzz::card_port_offsets.size()]);
}

void wait(pc::Time how_long, pc::Time until)
{
    const pc::Time target = std::min(pc::machine().now + how_long, until);
    if (target > pc::machine().now) pc::advance_to(target);
    pc::safe_point();
}

}  // namespace

int fuzz_card_ports(const std::uint8_t* data, std::size_t size)
{
    using fuzz::check;
    namespace op = fuzz::card_op;
    fuzz::FreshMachine machine;
    pc::fit_gf1(card_base);
    pc::Gf1& card = *pc::machine().gf1;
    pc::port_write(0x21, 0x00);  // every line open
    pc::port_write(0xA1, 0x00);
    fuzz::bound_interrupt_delivery(4, 1'000'000);
    const pc::Time until = pc::machine().now + longest_run;
    fuzz::Reader in(data, size);
    while (!in.done()) {
        switch (in.byte() % 8) {
        case op::write: {  // operands in their order: the port first
            const std::uint16_t port = port_from(in.byte());
            pc::port_write(port, in.byte());
            break;
        }
        case op::write_word: {
            const std::uint16_t port = port_from(in.byte());
            pc::port_write_word(port, in.word());
            break;
        }
        case op::read: pc::port_read(port_from(in.byte())); break;
        case op::read_word: pc::port_read_word(port_from(in.byte())); break;
        case op::wait: wait(pc::Time{in.byte() + 1} * fuzz::card_wait_unit, until); break;
        case op::voice_register:  // the way the player writes a voice's register
            pc::port_write(card_base + 0x102, in.byte());
            pc::port_write(card_base + 0x103, in.byte());
            pc::port_write_word(card_base + 0x104, in.word());
            break;
        case op::global_register:  // through the 8-bit data port
            pc::port_write(card_base + 0x103, static_cast<std::uint8_t>(0x40 | (in.byte() & 0x0F)));
            pc::port_write(card_base + 0x105, in.byte());
            break;
        default:  // op::poke, a byte of sample memory
            pc::port_write(card_base + 0x103, 0x43);
            pc::port_write_word(card_base + 0x104, in.word());
            pc::port_write(card_base + 0x103, 0x44);
            pc::port_write(card_base + 0x105, in.byte());
            pc::port_write(card_base + 0x107, in.byte());
            break;
        }
        check(card.next_event() > pc::machine().now, "no card timer event left behind");
    }
    wait(pc::master_hz / 10, until + pc::master_hz / 10);
    card.render_to(pc::machine().now);
    std::vector<std::int16_t> output;
    card.take_output(output);
    check(output.size() % 2 == 0, "the card's output in whole stereo frames");
    return 0;
}
