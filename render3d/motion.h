// The motion of an object: its script stepped once per elapsed display frame, and the
// routines the parts plug into the stepping.
#pragma once

#include <array>
#include <cstdint>

#include "render3d/mesh.h"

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

using MotionCallback = void (*)();
// What the parts plug into the motion; at the program's start, nothing.
struct MotionHooks {
    // Routines an `op_call` command can name by their index; empty entries do nothing.
    std::array<MotionCallback, 8> motion_callbacks{};
    // Run by render_textured_frame after each round of motion steps; the figure part sets
    // it, and when empty nothing runs.
    void (*scene_step_hook)() = nullptr;
};
extern MotionHooks motion_hooks;

void reset_motion(MotionState& motion);
void step_motion(MotionState& motion, MeshObject& object);
