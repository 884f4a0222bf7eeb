// One timer interrupt per displayed frame, locked to the vertical retrace: channel 0 runs
// one-shot countdowns of `timer_period` ticks, each restarted by the handler at the start
// of a retrace, and the period creeps towards the retrace from below (+1 when early,
// -7 when late).
#include "core/frame_timer.h"

#include "core/exits.h"

namespace {

constexpr std::uint16_t pit_data = 0x40;
constexpr std::uint16_t pit_control = 0x43;
constexpr std::uint16_t pic_command = 0x20;
constexpr std::uint8_t end_of_interrupt = 0x20;
constexpr std::uint16_t keyboard_data = 0x60;
constexpr std::uint16_t input_status = 0x3DA;
constexpr std::uint8_t retrace_bit = 0x08;
constexpr std::uint8_t esc_scan_code = 0x01;

bool in_retrace() { return (in_port(input_status) & retrace_bit) != 0; }

void wait_while_retrace()
{
    while (in_retrace()) {}
}
void wait_while_no_retrace()
{
    while (!in_retrace()) {}
}

void write_count(std::uint16_t count)
{
    out_port(pit_data, static_cast<std::uint8_t>(count & 0xFF));
    out_port(pit_data, static_cast<std::uint8_t>(count >> 8));
}

void end_of_interrupt_only() { out_port(pic_command, end_of_interrupt); }

}  // namespace

FrameTimerState frame_timer;
KeyboardState keyboard;

void calibrate_frame_timer()
{
    disable_interrupts();
    out_port(pit_control, 0x30);  // channel 0, low then high byte, mode 0
    wait_while_retrace();
    wait_while_no_retrace();
    write_count(0);  // counts down from 65536
    wait_while_retrace();
    wait_while_no_retrace();
    // A live read without a latch: low byte, then high byte.
    const std::uint8_t low = in_port(pit_data);
    const std::uint8_t high = in_port(pit_data);
    const std::uint16_t count = static_cast<std::uint16_t>(low | (high << 8));
    const auto frame = static_cast<std::uint16_t>(0 - count);  // (65536 - count) mod 65536
    frame_timer.timer_period = static_cast<std::uint16_t>(frame - retrace_margin);
    wait_while_no_retrace();
    wait_while_retrace();
    write_count(frame_timer.timer_period);
    enable_interrupts();
}

void frame_timer_irq()
{
    if (in_retrace()) frame_timer.timer_period = static_cast<std::uint16_t>(frame_timer.timer_period - 7);
    else frame_timer.timer_period = static_cast<std::uint16_t>(frame_timer.timer_period + 1);
    wait_while_no_retrace();
    write_count(frame_timer.timer_period);
    frame_timer.frame_ticks.store(frame_timer.frame_ticks.raw() + 1);
    frame_timer.frame_count.store(frame_timer.frame_count.raw() + 1);
    out_port(pic_command, end_of_interrupt);
}

void install_frame_timer()
{
    calibrate_frame_timer();
    set_irq_handler(0, frame_timer_irq);
    frame_timer.saved_timer_vector = hook_real_mode_irq(0, frame_timer_irq);
    at_shut_down(remove_frame_timer);
}

void remove_frame_timer()
{
    restore_real_mode_irq(0, frame_timer.saved_timer_vector);
    set_irq_handler(0, end_of_interrupt_only);
    out_port(pit_control, 0x36);  // channel 0, low then high byte, mode 3
    write_count(0);               // 65536: the standard 18.2 Hz
}

void wait_frame()
{
    const std::uint8_t seen = static_cast<std::uint8_t>(frame_timer.frame_count.read());
    while (static_cast<std::uint8_t>(frame_timer.frame_count.read()) == seen) {}
}

void install_keyboard_handler() { set_irq_handler(1, keyboard_irq); }

void keyboard_irq()
{
    out_port(pic_command, end_of_interrupt);
    enable_interrupts();
    const std::uint8_t code = in_port(keyboard_data) & 0x7F;
    if (code == esc_scan_code) keyboard.escape_pressed.store(1);
}
