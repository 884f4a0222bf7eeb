// The byte code of the two port targets: an input is a sequence of operations, each a
// byte whose low three bits say what it is, followed by its operands. Shared by the
// targets, which run a script, and the seed maker, which writes one from recorded accesses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace fuzz {

// ---- card_ports -------------------------------------------------------------------------
constexpr std::uint16_t card_base = 0x240;
// The card's ports as offsets, chosen by an operand byte modulo their number.
constexpr std::array<std::uint16_t, 11> card_port_offsets = {0x000, 0x006, 0x008, 0x009, 0x00B, 0x00F,
                                                             0x102, 0x103, 0x104, 0x105, 0x107};
namespace card_op {
constexpr std::uint8_t write = 0;            // port, value
constexpr std::uint8_t write_word = 1;       // port, value low, value high
constexpr std::uint8_t read = 2;             // port
constexpr std::uint8_t read_word = 3;        // port
constexpr std::uint8_t wait = 4;             // n: (n + 1) units
constexpr std::uint8_t voice_register = 5;   // voice, register, value low, value high
constexpr std::uint8_t global_register = 6;  // register 40h + (r & 0Fh), value
constexpr std::uint8_t poke = 7;             // address low, middle, high, value
}  // namespace card_op
constexpr pc::Time card_wait_unit = pc::master_hz / 100'000;  // 10 us

// ---- pc_ports ---------------------------------------------------------------------------
constexpr std::array<std::uint16_t, 11> pc_device_ports = {0x20, 0x21,  0xA0,  0xA1,  0x40, 0x43,
                                                           0x60, 0x3C7, 0x3C8, 0x3C9, 0x3DA};
namespace pc_op {
constexpr std::uint8_t write = 0;           // port, value (1 too)
constexpr std::uint8_t read = 2;            // port
constexpr std::uint8_t timer = 3;           // control word (channel 0), count low, count high
constexpr std::uint8_t key = 4;             // delay in key units, scan code
constexpr std::uint8_t wait = 5;            // n: (n + 1) units
constexpr std::uint8_t idle = 6;            // to the next event
constexpr std::uint8_t interrupt_flag = 7;  // bit 0: the processor's IF
}  // namespace pc_op
constexpr pc::Time pc_wait_unit = pc::master_hz / 20'000;  // 50 us
constexpr pc::Time key_unit = pc::master_hz / 10'000;      // 100 us

// A recorded run of accesses as a script of the given ports: each access to one of them
// becomes a read or write operation of its index, and the time between accesses waits.
std::vector<std::uint8_t> script_from_accesses(const std::vector<pc::BusAccess>& accesses,
                                               const std::vector<std::uint16_t>& ports, bool card);

}  // namespace fuzz
