// Motion scripts: the interpreter's timing rules and the three built-in scripts.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/fixed_math.h"
#include "tests/render3d/render_support.h"

namespace {

// A script assembled from little-endian words.
std::vector<std::uint8_t> script(std::initializer_list<int> words)
{
    std::vector<std::uint8_t> bytes;
    for (int w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    return bytes;
}

struct Runner {
    MotionState m;
    MeshObject object{};
    explicit Runner(const std::uint8_t* s)
    {
        build_sine_table();
        m.script_pointer = s;
        reset_motion(m);
    }
    void step() { step_motion(m, object); }
};

TEST(Motion, LinearMoveTruncatesEachTerm)
{
    const auto s = script({op_set_position, 0, -7, 0, op_move_linear, 4, 10, 3, -10, op_wait, 7});
    Runner r(s.data());
    r.step();  // step 0: position, then the move
    // y from -7 to 3: (-7 * n) / 4 + (3 * (4 - n)) / 4, each quotient truncated toward zero.
    const int xs[] = {0, 2, 5, 7, 10}, ys[] = {-7, -5, -2, 1, 3}, zs[] = {0, -2, -5, -7, -10};
    for (int k = 0; k < 5; ++k) {
        r.step();
        EXPECT_EQ(r.object.position.x, xs[k]) << "step " << k + 1;
        EXPECT_EQ(r.object.position.y, ys[k]) << "step " << k + 1;
        EXPECT_EQ(r.object.position.z, zs[k]) << "step " << k + 1;
    }
    EXPECT_EQ(r.m.state, motion_waiting) << "the wait is read at step 5";
}

TEST(Motion, EasedMoveStartsSlowAndEndsOnTarget)
{
    const auto s = script({op_set_position, 0, 0, 0, op_move_eased, 100, 1024, -1024, 0, op_end});
    Runner r(s.data());
    r.step();
    // Step 1: phase (327 * 100) / 16 = 2043, weight (sine[1019] >> 7) + 512 = 1023.
    r.step();
    EXPECT_EQ(r.object.position.x, 1);
    EXPECT_EQ(r.object.position.y, -1);
    int previous = r.object.position.x;
    for (int k = 2; k <= 101; ++k) {
        r.step();
        EXPECT_GE(r.object.position.x, previous) << k;
        previous = r.object.position.x;
        // Half-way, step 51 (n = 50): phase (327 * 50) / 16 = 1021, weight
        // (sine[4093] = -301, >> 7 = -3) + 512 = 509, so 515/1024 of the way.
        if (k == 51) { EXPECT_EQ(r.object.position, (Vector16{515, -515, 0})); }
    }
    EXPECT_EQ(r.object.position, (Vector16{1024, -1024, 0}));
    EXPECT_EQ(r.m.state, motion_ended);
}

TEST(Motion, EasedMoveOfPowerOfTwoLengthHoldsThePhaseBelow2048)
{
    const auto s = script({op_set_position, 1024, 0, 0, op_move_eased, 64, 0, 0, 0, op_end});
    Runner r(s.data());
    r.step();
    r.step();
    // Phase 2048 is held to 2047: weight (sine[1023] >> 7) + 512 = 1023 of 1024.
    EXPECT_EQ(r.object.position.x, 1023);
}

TEST(Motion, SpinCarriesFromXIntoY)
{
    struct Case {
        std::uint16_t x, y, expected_x, expected_y;
    };
    const Case cases[] = {{100, 0, 98, 15}, {1, 0, 65535, 14}, {0, 65535, 65534, 13}};
    const auto s = script({op_set_spin, -2, 14, 0, op_end});
    for (const Case& c : cases) {
        Runner r(s.data());
        r.step();  // reads the spin; the turn comes with the next step
        r.object.angles = {c.x, c.y, 7};
        r.step();
        EXPECT_EQ(r.object.angles.x, c.expected_x);
        EXPECT_EQ(r.object.angles.y, c.expected_y);
        EXPECT_EQ(r.object.angles.z, 7);
    }
}

TEST(Motion, WaitsEndAndUnknownOpcodes)
{
    {
        // op_wait 3, read at step 0: counted down at steps 1 to 3, the next command is
        // read at step 4.
        const auto s = script({op_wait, 3, op_end});
        Runner r(s.data());
        for (int k = 0; k < 3; ++k) {
            r.step();
            EXPECT_EQ(r.m.state, motion_waiting) << k;
        }
        r.step();
        EXPECT_EQ(r.m.state, motion_ready);
        r.step();
        EXPECT_EQ(r.m.state, motion_ended);
    }
    {
        // op_wait 0 wraps before its test: 65536 steps.
        const auto s = script({op_wait, 0, op_end});
        Runner r(s.data());
        for (int k = 0; k < 65536; ++k) r.step();
        EXPECT_EQ(r.m.state, motion_waiting);
        r.step();
        r.step();
        EXPECT_EQ(r.m.state, motion_ended);
    }
    {
        // An unknown opcode stalls the script; the object keeps spinning.
        const auto s = script({op_set_spin, 3, 0, 0, 77, op_end});
        Runner r(s.data());
        for (int k = 0; k < 5; ++k) r.step();
        EXPECT_EQ(r.m.script_pointer, s.data() + 8);
        EXPECT_EQ(r.m.state, motion_ready);
        EXPECT_EQ(r.object.angles.x, 12);
    }
    {
        // After op_end the object spins on and stays where it is.
        const auto s = script({op_set_position, 5, 6, 7, op_set_spin, 1, 0, 0, op_end});
        Runner r(s.data());
        for (int k = 0; k < 10; ++k) r.step();
        EXPECT_EQ(r.m.state, motion_ended);
        EXPECT_EQ(r.object.position, (Vector16{5, 6, 7}));
        EXPECT_EQ(r.object.angles.x, 9);
    }
}

TEST(Motion, SetPositionTakesOneMoreCommandInItsStep)
{
    static int calls;
    calls = 0;
    motion_hooks.motion_callbacks[2] = [] { ++calls; };
    const auto s = script({op_set_position, 1, 2, 3, op_set_position, 4, 5, 6, op_call, 2, 0, op_end});
    Runner r(s.data());
    r.step();
    EXPECT_EQ(r.object.position, (Vector16{1, 2, 3})) << "a second position waits for the next step";
    r.step();
    EXPECT_EQ(r.object.position, (Vector16{4, 5, 6}));
    EXPECT_EQ(calls, 1) << "the call came with it";
    EXPECT_EQ(r.m.state, motion_ready);
    r.step();
    EXPECT_EQ(r.m.state, motion_ended);
    motion_hooks.motion_callbacks[2] = nullptr;
}

// Steps from the preparation's step 0 until the state is 255.
int steps_to_end(const std::uint8_t* s, MeshObject& object)
{
    MotionState m;
    m.script_pointer = s;
    reset_motion(m);
    int step = 0;
    for (step_motion(m, object); m.state != motion_ended && step < 100000; step_motion(m, object)) ++step;
    return step;
}

int command_count(const std::uint8_t* s)
{
    int count = 1;
    for (;; ++count) {
        const int op = s[0] | (s[1] << 8);
        if (op == op_end) return count;
        const int sizes[] = {8, 10, 8, 4, 5, 10, 6};
        s += sizes[op];
    }
}

TEST(BuiltinScripts, LengthsAndEndingSteps)
{
    build_sine_table();
    MeshObject o{};
    EXPECT_EQ(command_count(script_e.data()), 44);
    EXPECT_EQ(command_count(script_f.data()), 85);
    EXPECT_EQ(command_count(script_d.data()), 7);
    // The picture part ends at step 1682 and the end part at step 3493.
    EXPECT_EQ(steps_to_end(script_e.data(), o), 1682);
    EXPECT_EQ(steps_to_end(script_f.data(), o), 3493);
    EXPECT_EQ(steps_to_end(script_d.data(), o), 1555);
}

TEST(BuiltinScripts, OpeningStepsAndTheFiguresPath)
{
    build_sine_table();
    {
        MotionState m;
        m.script_pointer = script_e.data();
        reset_motion(m);
        MeshObject o{};
        step_motion(m, o);
        EXPECT_EQ(o.position, (Vector16{0, 0, 270}));
        EXPECT_EQ(m.spin_xy, 0x000EFFFEu);
        step_motion(m, o);
        EXPECT_EQ(m.spin_xy, (0xFFF6u << 16) | 10u);
        EXPECT_EQ(m.spin_z, -3);
    }
    {
        MotionState m;
        m.script_pointer = script_d.data();
        reset_motion(m);
        MeshObject o{};
        step_motion(m, o);
        EXPECT_EQ(o.position, (Vector16{440, 200, 560}));
        for (int step = 1; step <= 103; ++step) step_motion(m, o);
        EXPECT_EQ(o.position, (Vector16{0, 0, 400}));
        for (int step = 104; step <= 594; ++step) step_motion(m, o);
        EXPECT_EQ(o.position, (Vector16{0, 0, 300}));
        EXPECT_EQ(m.state, motion_waiting);
    }
}

}  // namespace
