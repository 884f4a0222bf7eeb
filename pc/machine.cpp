#include "pc/machine.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pc {

Machine detail::the_machine;
using detail::the_machine;

namespace {

// Reads of a port nobody answers (and of the card-delay port) never change: they are
// not waiting for anything, so they never make the machine idle.
constexpr int quiet_polls_before_idle = 16;
// Real time: how close to an event a long wait stops sleeping and spins.
constexpr std::int64_t real_time_spin_ns = 50'000;
// Real time: how far the emulated clock may lag the wall clock before it jumps ahead.
constexpr Time max_real_time_debt = master_hz / 4;

// The card, when one is fitted and `port` is one of its own.
Gf1* gf1_at(std::uint16_t port)
{
    std::optional<Gf1>& card = the_machine.gf1;
    return card && card->handles(port) ? &*card : nullptr;
}

void tap(std::uint16_t port, std::uint16_t value, bool write, bool word)
{
    Machine& m = the_machine;
    if (m.bus_tap) m.bus_tap->push_back(BusAccess{m.now, port, value, write, word});
}

void run_events_at(Time t)
{
    Machine& m = the_machine;
    if (m.pit.next_edge() == t) {
        m.pit.on_edge();
        raise_irq(0);
    }
    if (m.keyboard.next_event() <= t) {
        m.keyboard.deliver_next();
        raise_irq(1);
    }
    if (m.gf1 && m.gf1->next_event() <= t) m.gf1->on_event(t);
    if (Vga::retrace_start(m.retraces_seen + 1) == t) {
        ++m.retraces_seen;
        if (m.on_retrace) {
            // In real time the host's work at a retrace must not eat into the emulated
            // time the show is waiting in (a retrace lasts 64 us): the emulated clock
            // stands still meanwhile and catches up at the show's next idle wait.
            // A host that sets the wall clock meanwhile (set_wall_clock) settles it anew.
            const bool real = m.mode == TimeMode::real_time;
            const Time before = real ? wall_now() : 0;
            const std::int64_t origin = m.wall_origin_ns;
            m.on_retrace(m.retraces_seen);
            if (real && m.wall_origin_ns == origin) m.real_time_debt += wall_now() - before;
        }
    }
}

void something_happened()
{
    the_machine.quiet_polls = 0;
    the_machine.quiet_horizon = never;
}

void deliver_interrupts()
{
    Machine& m = the_machine;
    while (m.interrupt_flag) {
        const int line = m.pic.acknowledge();
        if (line < 0) return;
        something_happened();
        // The handler starts now: its accesses cost bus time from here on, even when the
        // wall clock has carried the emulated clock past the bus clock.
        m.bus_time = std::max(m.bus_time, m.now);
        m.interrupt_flag = false;  // an interrupt gate clears IF; IRET restores it
        ++m.interrupt_depth;
        if (m.dispatch_interrupt) m.dispatch_interrupt(line);
        --m.interrupt_depth;
        m.interrupt_flag = true;
    }
}

void note_port_poll(std::uint16_t port)
{
    Machine& m = the_machine;
    Time change = never;
    if (m.vga.handles(port)) change = m.vga.next_status_change(m.now);
    else if (m.pit.handles(port)) change = pit_edge_time(pit_edge_at(m.now) + 1);
    else if (!(m.keyboard.handles(port) || m.pic.handles(port) || gf1_at(port)))
        return;  // an open bus: nothing there to wait for
    m.quiet_horizon = std::min(m.quiet_horizon, change);
    if (++m.quiet_polls >= quiet_polls_before_idle) idle_until_next_event();
}

void bring_to_present()
{
    spend(port_access_cost);
    safe_point();
}

}  // namespace

std::int64_t steady_clock_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_until_ns(std::int64_t deadline)
{
    const auto at = [](std::int64_t ns) { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)); };
    // A wait shorter than the spin sleeps through and wakes a little late (costing no
    // accuracy, see idle_until_next_event): spinning through it would keep a processor
    // busy for as long as a show polls the screen's status from one line to the next.
    if (deadline - steady_clock_ns() <= real_time_spin_ns) {
        std::this_thread::sleep_until(at(deadline));
        return;
    }
    // A longer one sleeps to just short of the deadline, then spins onto it.
    std::this_thread::sleep_until(at(deadline - real_time_spin_ns));
    while (steady_clock_ns() < deadline) {}
}

void machine_reset(TimeMode mode, WallClock clock)
{
    the_machine = Machine{};
    Machine& m = the_machine;
    m.mode = mode;
    m.wall_clock = clock;
    m.pit.reset(0);
    m.pic.master.imr = 0xB8;  // as DOS leaves them: timer, keyboard, cascade, floppy open
    m.pic.slave.imr = 0xFF;
    m.vga.set_mode(0x03);
    m.wall_origin_ns = clock.now_ns();
}

void fit_gf1(std::uint16_t base_port) { the_machine.gf1.emplace(base_port, the_machine.now, raise_irq); }

void raise_irq(int line) { the_machine.pic.raise(line); }

Time wall_now()
{
    const Machine& m = the_machine;
    const std::int64_t ns = m.wall_clock.now_ns() - m.wall_origin_ns;
    return ticks_from(ns, 1'000'000'000);
}

void set_wall_clock(Time reads)
{
    Machine& m = the_machine;
    m.mode = TimeMode::real_time;
    m.real_time_debt = 0;
    m.bus_time = std::max(m.bus_time, m.now);
    const auto reads_ns = static_cast<std::int64_t>(static_cast<__int128>(reads) * 1'000'000'000 / master_hz);
    m.wall_origin_ns = m.wall_clock.now_ns() - reads_ns;
}

Time emulated_wall_now()
{
    Machine& m = the_machine;
    // Far behind (the process was stopped, or the show never waits): give up catching up.
    if (m.real_time_debt > max_real_time_debt) m.real_time_debt = 0;
    return wall_now() - m.real_time_debt;
}

Time next_event_time()
{
    const Machine& m = the_machine;
    Time t = std::min(m.pit.next_edge(), Vga::retrace_start(m.retraces_seen + 1));
    t = std::min(t, m.keyboard.next_event());
    if (m.gf1) t = std::min(t, m.gf1->next_event());
    return t;
}

void advance_to(Time t)
{
    Machine& m = the_machine;
    for (;;) {
        const Time e = next_event_time();
        if (e > t) break;
        m.now = std::max(m.now, e);
        run_events_at(e);
    }
    m.now = std::max(m.now, t);
}

void spend(Time cost)
{
    // The bus cycle is paid in real time too: a card's register sequence (a voice ramped
    // down, then stopped and restarted) has the time its accesses take, however fast the
    // host is. The host's own work between accesses runs beside that time, not on top.
    Machine& m = the_machine;
    if (m.mode == TimeMode::virtual_time) m.now += cost;
    else m.bus_time += cost;
}

void safe_point()
{
    Machine& m = the_machine;
    if (m.mode == TimeMode::virtual_time) advance_to(m.now);
    else if (!m.wall_clock.drags) advance_to(std::max(m.now, m.bus_time));
    else advance_to(std::max({m.now, m.bus_time, emulated_wall_now() - real_time_slack}));
    deliver_interrupts();
}

void idle_until_next_event()
{
    Machine& m = the_machine;
    const Time target = std::min(m.quiet_horizon, next_event_time());
    something_happened();
    if (target == never) return;
    if (m.mode == TimeMode::real_time) {
        // Sleep until the event's wall time: this pays back whatever a burst of accesses
        // ran ahead. A sleep that overshoots costs no accuracy (the machine runs exactly
        // to the event and the emulated clock lags a little, paid back at the next wait),
        // only a little latency.
        const auto wake_ns =
            static_cast<std::int64_t>((static_cast<__int128>(target) * 1'000'000'000 + master_hz - 1) / master_hz);
        const std::int64_t deadline = m.wall_origin_ns + wake_ns;
        if (m.wall_clock.now_ns() < deadline) m.wall_clock.wait_until_ns(deadline);
        // Waking at the event's wall time also pays back whatever the emulated clock lagged;
        // a late wake is the show's time to work in, up to the slack.
        m.real_time_debt = std::max<Time>(0, wall_now() - target - real_time_slack);
        if (!m.wall_clock.drags && m.real_time_debt > 0) {
            // Late by more than the slack: the wall clock's origin moves on by the rest,
            // rather than the show hurrying to catch up or its clock being carried along.
            m.wall_origin_ns +=
                static_cast<std::int64_t>(static_cast<__int128>(m.real_time_debt) * 1'000'000'000 / master_hz);
            m.real_time_debt = 0;
        }
    }
    advance_to(std::max(m.now, target));
    m.bus_time = std::max(m.bus_time, m.now);
    deliver_interrupts();
}

void poll(const void*, std::uint32_t)
{
    Machine& m = the_machine;
    if (++m.quiet_polls >= quiet_polls_before_idle) idle_until_next_event();
}

void queue_key(Time when, std::uint8_t scan_code)
{
    Machine& m = the_machine;
    if (!m.keyboard.queue.empty()) when = std::max(when, m.keyboard.queue.back().time);
    m.keyboard.queue.push_back(Keyboard::Event{std::max(when, m.now), scan_code});
}

std::uint8_t port_read(std::uint16_t port)
{
    bring_to_present();
    Machine& m = the_machine;
    std::uint8_t value = 0xFF;
    if (m.vga.handles(port)) value = m.vga.read(port, m.now);
    else if (m.pit.handles(port)) value = m.pit.read(port, m.now);
    else if (m.pic.handles(port)) value = m.pic.read(port);
    else if (m.keyboard.handles(port)) value = m.keyboard.read();
    else if (Gf1* card = gf1_at(port)) value = card->read(port, m.now);
    tap(port, value, false, false);
    note_port_poll(port);
    return value;
}

std::uint16_t port_read_word(std::uint16_t port)
{
    Machine& m = the_machine;
    if (Gf1* card = gf1_at(port)) {
        bring_to_present();
        const std::uint16_t value = card->read_word(port, m.now);
        tap(port, value, false, true);
        note_port_poll(port);
        return value;
    }
    const std::uint8_t low = port_read(port);
    const std::uint8_t high = port_read(static_cast<std::uint16_t>(port + 1));
    return static_cast<std::uint16_t>(low | (high << 8));
}

void port_write(std::uint16_t port, std::uint8_t value)
{
    bring_to_present();
    Machine& m = the_machine;
    something_happened();
    tap(port, value, true, false);
    if (m.vga.handles(port)) m.vga.write(port, value);
    else if (m.pit.handles(port)) m.pit.write(port, value, m.now);
    else if (m.pic.handles(port)) m.pic.write(port, value);
    else if (Gf1* card = gf1_at(port)) card->write(port, value, m.now);
    // A write may have unmasked or acknowledged something: deliver at once.
    deliver_interrupts();
}

void port_write_word(std::uint16_t port, std::uint16_t value)
{
    Machine& m = the_machine;
    if (Gf1* card = gf1_at(port)) {
        bring_to_present();
        something_happened();
        tap(port, value, true, true);
        card->write_word(port, value, m.now);
        deliver_interrupts();
        return;
    }
    port_write(port, static_cast<std::uint8_t>(value));
    port_write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

}  // namespace pc
