// The three built-in motion scripts, assembled at compile time.
#include <initializer_list>

#include "render3d/motion_scripts.h"

namespace {

template <std::size_t size>
struct ScriptWriter {
    std::array<std::uint8_t, size> bytes{};
    std::size_t at = 0;

    constexpr void byte(int v) { bytes[at++] = static_cast<std::uint8_t>(v); }
    constexpr void word(int v)
    {
        byte(v & 0xFF);
        byte((v >> 8) & 0xFF);
    }
    constexpr void command(MotionOpcode op, std::initializer_list<int> words)
    {
        word(op);
        for (int w : words) word(w);
    }
    constexpr void set_position(int x, int y, int z) { command(op_set_position, {x, y, z}); }
    constexpr void move_linear(int n, int x, int y, int z) { command(op_move_linear, {n, x, y, z}); }
    constexpr void move_eased(int n, int x, int y, int z) { command(op_move_eased, {n, x, y, z}); }
    constexpr void set_spin(int dx, int dy, int dz) { command(op_set_spin, {dx, dy, dz}); }
    constexpr void wait(int n) { command(op_wait, {n}); }
    constexpr void set_order(int first, int second, int third)
    {
        word(op_set_order);
        byte(first);
        byte(second);
        byte(third);
    }
    constexpr void end() { word(op_end); }
    // A spin of the form (a, -a, 7 - a) followed by a wait.
    constexpr void tumble(int a, int wait_steps)
    {
        set_spin(a, -a, 7 - a);
        wait(wait_steps);
    }
};

constexpr auto make_script_d()
{
    ScriptWriter<script_d_size> s;
    s.set_position(440, 200, 560);
    s.set_order(2, 1, 0);
    s.set_spin(5, 7, 3);
    s.move_eased(100, 0, 0, 400);
    s.move_linear(490, 0, 0, 300);
    s.wait(960);
    s.end();
    return s;
}

constexpr auto make_script_e()
{
    ScriptWriter<script_e_size> s;
    s.set_position(0, 0, 270);
    s.set_spin(-2, 14, 0);
    constexpr std::array spins = {10, -4, 6, -10, 20, -10, 23, -25, 11, -6};
    for (int round = 0; round < 2; ++round)
        for (int a : spins) s.tumble(a, 80);
    s.wait(40);
    s.end();
    return s;
}

constexpr auto make_script_f()
{
    ScriptWriter<script_f_size> s;
    s.set_position(0, 0, 1500);
    s.set_spin(-2, 14, 0);
    s.move_linear(200, 0, 0, 600);
    s.set_spin(-4, 10, 2);
    s.move_linear(100, 0, 0, 225);
    s.set_spin(-2, 6, 0);
    s.wait(30);
    constexpr std::array spins = {4, 7, -11, 6, -12, 5, 11, -6, 7, 9, -11, 20, 10, -30, 5, -20, 8, -22, -13};
    for (int round = 0; round < 2; ++round)
        for (int a : spins) s.tumble(a, 80);
    s.wait(40);
    s.end();
    return s;
}

// Each script must fill its array exactly.
static_assert(make_script_d().at == script_d_size);
static_assert(make_script_e().at == script_e_size);
static_assert(make_script_f().at == script_f_size);

}  // namespace

constexpr std::array<std::uint8_t, script_d_size> script_d = make_script_d().bytes;
constexpr std::array<std::uint8_t, script_e_size> script_e = make_script_e().bytes;
constexpr std::array<std::uint8_t, script_f_size> script_f = make_script_f().bytes;
