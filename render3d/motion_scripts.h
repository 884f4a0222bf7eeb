// Motion scripts: small command lists that place, move and spin an object. Their commands
// and the three built-in scripts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Opcodes (16-bit little-endian, operands follow unpadded, all little-endian).
enum MotionOpcode : std::uint16_t {
    op_set_position = 0,  // x, y, z
    op_move_linear = 1,   // N, x, y, z
    op_set_spin = 2,      // dx, dy, dz
    op_wait = 3,          // n
    op_set_order = 4,     // three bytes; the drawing ignores it
    op_move_eased = 5,    // N, x, y, z
    op_call = 6,          // 32-bit index into motion_hooks.motion_callbacks
    op_end = 255,
};

constexpr std::size_t script_d_size = 47;
constexpr std::size_t script_e_size = 262;
constexpr std::size_t script_f_size = 518;
extern const std::array<std::uint8_t, script_d_size> script_d;  // the figure's flight
extern const std::array<std::uint8_t, script_e_size> script_e;  // the logo over the picture
extern const std::array<std::uint8_t, script_f_size> script_f;  // the logo of the end part
