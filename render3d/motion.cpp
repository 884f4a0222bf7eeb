#include "render3d/motion.h"

#include "core/fixed_math.h"
#include "render3d/motion_scripts.h"

MotionHooks motion_hooks;

namespace {

std::uint16_t read_word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t read_signed(const std::uint8_t* p) { return static_cast<std::int16_t>(read_word(p)); }
Vector16 read_vector(const std::uint8_t* p) { return {read_signed(p), read_signed(p + 2), read_signed(p + 4)}; }

void finish_move(MotionState& m)
{
    m.state = motion_ready;
    m.start = m.target;
    m.current = m.target;
}

std::int16_t linear_axis(std::int16_t start, std::int16_t target, std::uint16_t n, std::uint16_t length)
{
    const std::int32_t done = static_cast<std::uint16_t>(length - n);
    return static_cast<std::int16_t>((start * static_cast<std::int32_t>(n)) / length + (target * done) / length);
}

std::int16_t eased_axis(std::int16_t start, std::int16_t target, std::int32_t weight)
{
    return static_cast<std::int16_t>(((start * weight) >> 10) + ((target * (1024 - weight)) >> 10));
}

void step_linear(MotionState& m)
{
    const std::uint16_t n = m.steps_left, length = m.move_length;
    m.current = {linear_axis(m.start.x, m.target.x, n, length), linear_axis(m.start.y, m.target.y, n, length),
                 linear_axis(m.start.z, m.target.z, n, length)};
    --m.steps_left;
}

void step_eased(MotionState& m)
{
    // Phase 2048 (all start) down to 0 (all target). A power-of-two length would reach
    // 2048 at its first step; the phase is held to 2047 there.
    std::uint32_t phase = (32768u / m.move_length) * m.steps_left / 16;
    if (phase > 2047) phase = 2047;
    const std::int32_t weight = (fixed_math.sine_table[(phase - 1024) & 4095] >> 7) + 512;
    m.current = {eased_axis(m.start.x, m.target.x, weight), eased_axis(m.start.y, m.target.y, weight),
                 eased_axis(m.start.z, m.target.z, weight)};
    --m.steps_left;
}

// Applies the command at script_pointer; false when reading ends for this step.
bool read_command(MotionState& m, bool first)
{
    const std::uint8_t* p = m.script_pointer;
    switch (read_word(p)) {
    case op_set_position:
        if (!first) return false;
        m.start = m.current = read_vector(p + 2);
        m.script_pointer += 8;
        return true;
    case op_move_linear:
    case op_move_eased:
        m.move_length = m.steps_left = read_word(p + 2);
        m.target = read_vector(p + 4);
        m.state = read_word(p) == op_move_linear ? motion_linear : motion_eased;
        m.script_pointer += 10;
        return false;
    case op_set_spin:
        m.spin_xy = read_word(p + 2) | (static_cast<std::uint32_t>(read_word(p + 4)) << 16);
        m.spin_z = read_signed(p + 6);
        m.script_pointer += 8;
        return false;
    case op_wait:
        m.steps_left = read_word(p + 2);
        m.state = motion_waiting;
        m.script_pointer += 4;
        return false;
    case op_set_order: m.script_pointer += 5; return false;
    case op_call: {
        const std::uint32_t index = read_word(p + 2) | (static_cast<std::uint32_t>(read_word(p + 4)) << 16);
        m.script_pointer += 6;
        const auto& callbacks = motion_hooks.motion_callbacks;
        if (index < callbacks.size() && callbacks[index]) callbacks[index]();
        return false;
    }
    case op_end: m.state = motion_ended; return false;
    default: return false;  // unknown: the script stalls here
    }
}

}  // namespace

void reset_motion(MotionState& motion)
{
    motion.target = {0, 0, 0};
    motion.start = {0, 0, 0};
    motion.state = motion_ready;
}

void step_motion(MotionState& m, MeshObject& object)
{
    // x and y angles advance as one 32-bit pair: a carry out of x steps y.
    const std::uint32_t xy = (object.angles.x | (static_cast<std::uint32_t>(object.angles.y) << 16)) + m.spin_xy;
    object.angles.x = static_cast<std::uint16_t>(xy);
    object.angles.y = static_cast<std::uint16_t>(xy >> 16);
    object.angles.z = static_cast<std::uint16_t>(object.angles.z + m.spin_z);

    switch (m.state) {
    case motion_linear:
        if (m.steps_left == 0) finish_move(m);
        else step_linear(m);
        break;
    case motion_eased:
        if (m.steps_left == 0) finish_move(m);
        else step_eased(m);
        break;
    case motion_waiting:
        if (--m.steps_left == 0) m.state = motion_ready;
        object.position = m.current;
        return;
    default: break;
    }
    if (m.state == motion_ready && m.script_pointer)
        for (bool first = true; read_command(m, first); first = false) {}
    object.position = m.current;
}
