// Motion scripts: small command lists that place, move and spin an object, stepped once
// per elapsed display frame.
#pragma once

#include <array>
#include <cstdint>

#include "render3d/mesh.h"

// Opcodes (16-bit little-endian, operands follow unpadded, all little-endian).
enum MotionOpcode : std::uint16_t {
    op_set_position = 0,  // x, y, z
    op_move_linear = 1,   // N, x, y, z
    op_set_spin = 2,      // dx, dy, dz
    op_wait = 3,          // n
    op_set_order = 4,     // three bytes; the drawing ignores it
    op_move_eased = 5,    // N, x, y, z
    op_call = 6,          // 32-bit index into motion_callbacks
    op_end = 255,
};

enum MotionStateValue : std::uint16_t {
    motion_ready = 0,
    motion_linear = 1,
    motion_waiting = 3,
    motion_eased = 5,
    motion_ended = 255,
};

struct MotionState {
    const std::uint8_t* script_pointer = nullptr;
    std::uint16_t state = motion_ready;
    std::uint16_t move_length = 0;
    std::uint16_t steps_left = 0;
    Vector16 target{};
    Vector16 start{};
    Vector16 current{};
    std::uint32_t spin_xy = 0;  // dx in the low half, dy in the high half
    std::int16_t spin_z = 0;
};

// Routines an `op_call` command can name by their index; empty entries do nothing.
using MotionCallback = void (*)();
extern std::array<MotionCallback, 8> motion_callbacks;
// Back to the program's start: every entry empty.
void reset_motion_callbacks();

void reset_motion(MotionState& motion);
void step_motion(MotionState& motion, MeshObject& object);

constexpr std::size_t script_d_size = 47;
constexpr std::size_t script_e_size = 262;
constexpr std::size_t script_f_size = 518;
extern const std::array<std::uint8_t, script_d_size> script_d;  // the figure's flight
extern const std::array<std::uint8_t, script_e_size> script_e;  // the logo over the picture
extern const std::array<std::uint8_t, script_f_size> script_f;  // the logo of the end scene
