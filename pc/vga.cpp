#include "pc/vga.h"

namespace pc {

std::uint8_t Vga::input_status(Time now) const
{
    const Time in_frame = now % ticks_per_frame;
    const Time line = in_frame / ticks_per_line;
    const Time dot = (in_frame % ticks_per_line) / ticks_per_dot;
    std::uint8_t status = 0;
    if (line >= retrace_first_line && line < retrace_first_line + retrace_lines) status |= 0x08;
    if (line >= visible_lines || dot >= visible_dots) status |= 0x01;  // display disabled
    return status;
}

Time Vga::next_status_change(Time now) const
{
    // Bit 0 changes at the end of the visible dots and at the end of every line, bit 3 at
    // line boundaries: the next of these boundaries is the next possible change.
    const Time frame_start = now - now % ticks_per_frame;
    const Time in_frame = now - frame_start;
    const Time line = in_frame / ticks_per_line;
    const Time line_start = frame_start + line * ticks_per_line;
    const Time blank_start = line_start + visible_dots * ticks_per_dot;
    if (line < visible_lines) return now < blank_start ? blank_start : line_start + ticks_per_line;
    // Vertical blank: bit 0 stays set; bit 3 changes at the retrace's first and last line.
    const Time target = line < retrace_first_line                   ? retrace_first_line
                        : line < retrace_first_line + retrace_lines ? retrace_first_line + retrace_lines
                                                                    : lines_per_frame;
    return frame_start + target * ticks_per_line;
}

std::uint8_t Vga::read(std::uint16_t port, Time now)
{
    switch (port) {
    case 0x3DA: return input_status(now);
    case 0x3C7: return 0x03;  // DAC state: in read mode
    case 0x3C8: return write_index;
    case 0x3C9: {
        const std::uint8_t v = dac[read_index * 3u + read_component];
        if (++read_component == 3) {
            read_component = 0;
            ++read_index;  // wraps from 255 to 0
        }
        return v;
    }
    default: return 0xFF;
    }
}

void Vga::write(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case 0x3C7:
        read_index = value;
        read_component = 0;
        break;
    case 0x3C8:
        write_index = value;
        write_component = 0;
        break;
    case 0x3C9:
        dac[write_index * 3u + write_component] = value & 63;
        if (++write_component == 3) {
            write_component = 0;
            ++write_index;
        }
        break;
    default: break;
    }
}

void Vga::set_mode(std::uint8_t new_mode)
{
    mode = new_mode & 0x7F;
    if ((new_mode & 0x80) == 0) vram.fill(0);
    dac = default_vga_palette();
    write_index = write_component = read_index = read_component = 0;
}

std::array<std::uint8_t, 768> default_vga_palette()
{
    std::array<std::uint8_t, 768> p{};
    auto set = [&p](int i, int r, int g, int b) {
        p[i * 3] = static_cast<std::uint8_t>(r);
        p[i * 3 + 1] = static_cast<std::uint8_t>(g);
        p[i * 3 + 2] = static_cast<std::uint8_t>(b);
    };
    // 0..15: the EGA colours.
    constexpr int ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set(i, ega[i][0], ega[i][1], ega[i][2]);
    // 16..31: a grey ramp.
    constexpr int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, grey[i], grey[i], grey[i]);
    // 32..247: nine wheels of 24 hues (three brightnesses, three saturations each), each
    // going blue -> magenta -> red -> yellow -> green -> cyan, in five levels per ramp.
    constexpr int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                  {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                  {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int index = 32;
    for (const auto& l : levels) {
        int r = 0, g = 0, b = 4;  // positions in l[]
        set(index++, l[r], l[g], l[b]);
        auto ramp = [&](int& c, int step) {
            for (int k = 0; k < 4 && index < 32 + 24 * 9; ++k) {
                c += step;
                set(index++, l[r], l[g], l[b]);
            }
        };
        ramp(r, +1);
        ramp(b, -1);
        ramp(g, +1);
        ramp(r, -1);
        ramp(b, +1);
        // The last ramp takes green down but stops one short of the wheel's start.
        for (int k = 0; k < 3; ++k) {
            --g;
            set(index++, l[r], l[g], l[b]);
        }
    }
    return p;  // 248..255 stay black
}

}  // namespace pc
