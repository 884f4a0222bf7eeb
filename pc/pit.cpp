#include "pc/pit.h"

namespace pc {

void Pit::reset(Time now)
{
    *this = Pit{};
    load_edge = pit_edge_at(now);
}

std::uint16_t Pit::count_at(Time now) const
{
    if (!counting) return static_cast<std::uint16_t>(reload);
    const std::int64_t elapsed = pit_edge_at(now) - load_edge;
    if (mode == 0) {
        // Counts down from the reload value and wraps through FFFFh after terminal count.
        const std::int64_t value = static_cast<std::int64_t>(reload) - elapsed;
        return static_cast<std::uint16_t>(value & 0xFFFF);
    }
    const std::int64_t period = reload;
    std::int64_t phase = elapsed % period;
    if (mode == 3) {
        // The square wave decrements by two, twice per period.
        const std::int64_t half = period / 2;
        phase %= (half > 0 ? half : 1);
        return static_cast<std::uint16_t>((period - 2 * phase) & 0xFFFF);
    }
    return static_cast<std::uint16_t>((period - phase) & 0xFFFF);
}

void Pit::on_edge()
{
    if (mode == 0) {
        terminal_count_seen = true;
        output_high = true;
    } else {
        load_edge += reload;  // periodic modes reload by themselves
    }
}

std::uint8_t Pit::read(std::uint16_t port, Time now)
{
    if (port != 0x40) return 0xFF;  // the control port cannot be read
    const std::uint16_t value = latched ? latch_value : count_at(now);
    std::uint8_t result = 0;
    if (access == 1) result = static_cast<std::uint8_t>(value);
    else if (access == 2) result = static_cast<std::uint8_t>(value >> 8);
    else {
        result = read_high_next ? static_cast<std::uint8_t>(value >> 8) : static_cast<std::uint8_t>(value);
        if (read_high_next) latched = false;
        read_high_next = !read_high_next;
        return result;
    }
    latched = false;
    return result;
}

void Pit::write(std::uint16_t port, std::uint8_t value, Time now)
{
    if (port == 0x43) {
        if ((value >> 6) != 0) return;  // only channel 0 is wired up
        const std::uint8_t rw = (value >> 4) & 3;
        if (rw == 0) {  // counter latch command
            latched = true;
            latch_value = count_at(now);
            read_high_next = false;
            return;
        }
        access = rw;
        mode = (value >> 1) & 7;
        if (mode > 5) mode &= 3;
        write_high_next = false;
        read_high_next = false;
        latched = false;
        // Writing the control word stops the counter until a count is written; in mode 0
        // the output goes low at once.
        counting = false;
        output_high = mode != 0;
        terminal_count_seen = false;
        return;
    }
    if (port != 0x40) return;
    std::uint32_t count = 0;
    if (access == 1) count = value;
    else if (access == 2) count = static_cast<std::uint32_t>(value) << 8;
    else if (!write_high_next) {
        written_low = value;
        write_high_next = true;
        if (mode == 0) counting = false;  // mode 0: writing the low byte halts the count
        return;
    } else {
        count = written_low | (static_cast<std::uint32_t>(value) << 8);
        write_high_next = false;
    }
    reload = count == 0 ? 65536 : count;
    load_edge = pit_edge_at(now);
    counting = true;
    terminal_count_seen = false;
    output_high = mode != 0;
}

}  // namespace pc
