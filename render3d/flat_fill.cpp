// The flat filler walks each edge as one 16.16 number whose integer part is the linear
// frame offset x + 320 * row (modulo 65536): one addition per row moves both column and
// row. A packed vertex doubles as such a number, its y word acting as a tiny fraction.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "render3d/fillers.h"

namespace {

constexpr std::uint32_t row_step = 320u << 16;
constexpr std::uint32_t screen_right = 320u << 16;
// The frame's block ends 1404 bytes past the frame: no span may reach beyond that.
constexpr std::uint32_t block_end = 64000 + 1404;

std::int16_t y_of(std::uint32_t p) { return static_cast<std::int16_t>(p & 0xFFFF); }

std::int32_t slope(std::uint32_t from, std::uint32_t to, std::uint16_t dy)
{
    return static_cast<std::int32_t>(to - from) / static_cast<std::int32_t>(dy);
}

struct Edges {
    std::uint32_t left, right;
    std::uint32_t left_slope, right_slope;

    // Moves both edges down to row 1 from `row`, when that lies above it.
    void clip_top(int& row)
    {
        if (row >= 1) return;
        const auto skip = static_cast<std::uint32_t>(1 - row);
        left += skip * left_slope;
        right += skip * right_slope;
        row = 1;
    }
};

// n bytes of one colour. Most runs are a few pixels long, where a call of memset costs
// more than the filling. Up to 8 bytes are merged into the 8 bytes read there (the bytes
// past the run are written back as they were), when the frame's block has room for all
// 8; up to 32 are written as two or four overlapping words from both ends (the overlap
// writes the same colour twice).
static_assert(std::endian::native == std::endian::little, "runs are merged in little-endian order");
constexpr std::array<std::uint64_t, 9> first_bytes_mask = [] {
    std::array<std::uint64_t, 9> t{};
    for (std::size_t n = 1; n <= 8; ++n) t[n] = (t[n - 1] << 8) | 0xFF;
    return t;
}();

std::uint64_t load_word(const std::uint8_t* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The 8 bytes at p become `shown` (what they held) with its first n (1..8) bytes those of
// `word`.
void store_merged(std::uint8_t* p, std::uint64_t shown, std::uint64_t word, std::uint32_t n)
{
    const std::uint64_t mask = first_bytes_mask[n];
    shown = (shown & ~mask) | (word & mask);
    std::memcpy(p, &shown, 8);
}

void fill_bytes(std::uint8_t* p, std::uint32_t n, std::uint8_t colour, bool room_for_word)
{
    const std::uint64_t word = colour * std::uint64_t{0x0101010101010101};
    if (n <= 8 && room_for_word) {
        store_merged(p, load_word(p), word, n);
    } else if (n >= 8) {
        if (n > 32) {
            std::memset(p, colour, n);
        } else {
            std::memcpy(p, &word, 8);
            std::memcpy(p + n - 8, &word, 8);
            if (n > 16) {
                std::memcpy(p + 8, &word, 8);
                std::memcpy(p + n - 16, &word, 8);
            }
        }
    } else {
        std::memset(p, colour, n);
    }
}

void solid_run(std::uint8_t* frame, std::uint32_t from, std::uint32_t to, std::uint8_t colour)
{
    if (to > block_end) to = block_end;
    if (to > from) fill_bytes(frame + from, to - from, colour, from + 8 <= block_end);
}

// The eight pixels at p through the colour's row of the blend table, as one word. Each
// pixel is loaded on its own: cheaper than taking it out of a loaded word.
std::uint64_t blend_word(const std::uint8_t* p, const std::uint8_t* row_table)
{
    std::uint64_t blended = 0;
    for (std::uint32_t k = 0; k < 8; ++k) blended |= std::uint64_t{row_table[p[k]]} << (8 * k);
    return blended;
}

// Pixels from..to-1 through the colour's row of the blend table, 8 at a time: whole words
// while more than 8 are left, then the last 1..8 merged into the 8 bytes there read and
// written whole (the bytes past the run written back as they were), when the block has
// room, like the solid runs; byte by byte where it has not.
void blend_run(std::uint8_t* frame, std::uint32_t from, std::uint32_t to, const std::uint8_t* row_table)
{
    if (to <= from) return;
    for (; to - from > 8; from += 8) {
        const std::uint64_t blended = blend_word(frame + from, row_table);
        std::memcpy(frame + from, &blended, 8);
    }
    if (from + 8 <= block_end) {
        const std::uint64_t shown = load_word(frame + from);
        store_merged(frame + from, shown, blend_word(frame + from, row_table), to - from);
        return;
    }
    for (std::uint32_t k = from; k < to; ++k) frame[k] = row_table[frame[k]];
}

// The rows of a triangle, from first_row to end_row, the edges stepping by the upper slopes
// above split_row and by the lower ones from there on: one call for both halves.
// The frame and blend table pointers are held in locals: a byte store may alias anything,
// so globals would be read again after every pixel.
struct Slopes {
    std::uint32_t left, right;
};

// How the rows are written: unclipped in solid colour, clipped to the screen's columns in
// solid colour, or clipped and through the blend table. Each way has a loop of its own.
enum class RowWay { solid, clipped, blended };

template <RowWay way>
void draw_rows(std::uint32_t left, std::uint32_t right, Slopes upper, Slopes lower, int first_row, int split_row,
               int end_row, std::uint8_t colour)
{
    std::uint8_t* const frame = fill_target.target_frame_buffer;
    std::uint16_t o = static_cast<std::uint16_t>(320 * first_row);
    const std::uint8_t* const row_table =
        way == RowWay::blended ? fill_target.span_blend_table + colour * 256u : nullptr;
    const std::uint32_t upper_left = upper.left + row_step, upper_right = upper.right + row_step;
    const std::uint32_t lower_left = lower.left + row_step, lower_right = lower.right + row_step;
    const int rows = end_row - first_row, upper_rows = split_row - first_row;
    for (int n = 0; n < rows; ++n) {
        std::uint32_t l = left >> 16, r = right >> 16;
        if constexpr (way == RowWay::solid) {
            solid_run(frame, l, r, colour);
        } else if (l < o + 320u) {
            if (l < o) l = o;
            if (r < o) r = o;
            if (r >= o + 320u) r = o + 320u;
            if constexpr (way == RowWay::clipped) {
                solid_run(frame, l, r, colour);
            } else {
                blend_run(frame, l, r, row_table);
            }
        }
        const bool in_upper = n < upper_rows;
        left += in_upper ? upper_left : lower_left;
        right += in_upper ? upper_right : lower_right;
        o = static_cast<std::uint16_t>(o + 320);
    }
}

void draw_spans(std::uint32_t left, std::uint32_t right, Slopes upper, Slopes lower, int first_row, int split_row,
                int end_row, bool clip, std::uint8_t colour)
{
    RowSpan& drawn = fill_target.flat_rows_drawn;
    if (end_row > first_row) {
        const bool none = drawn.end <= drawn.first;
        drawn.first = none ? first_row : std::min(drawn.first, first_row);
        drawn.end = none ? end_row : std::max(drawn.end, end_row);
    }
    if (!clip) {
        draw_rows<RowWay::solid>(left, right, upper, lower, first_row, split_row, end_row, colour);
    } else if (fill_target.span_mode == SpanMode::blend) {
        draw_rows<RowWay::blended>(left, right, upper, lower, first_row, split_row, end_row, colour);
    } else {
        draw_rows<RowWay::clipped>(left, right, upper, lower, first_row, split_row, end_row, colour);
    }
}

}  // namespace

void fill_flat_triangle(std::uint32_t pa, std::uint32_t pb, std::uint32_t pc, std::uint8_t colour)
{
    const int outside = (pa > screen_right) + (pb > screen_right) + (pc > screen_right);
    if (outside == 3) return;
    const bool clip = outside != 0 || fill_target.span_mode == SpanMode::blend;

    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    if (!(y_of(pb) < y_of(pc))) std::swap(pb, pc);
    if (!(y_of(pa) < y_of(pb))) std::swap(pa, pb);
    int ya = y_of(pa), yb = y_of(pb), yc = y_of(pc);
    if (ya > 201 || yc < 1) return;

    const auto dy_ab = static_cast<std::uint16_t>(yb - ya);
    const auto dy_ac = static_cast<std::uint16_t>(yc - ya);
    const auto dy_bc = static_cast<std::uint16_t>(yc - yb);
    if (dy_ac == 0) return;
    const std::int32_t s_ac = slope(pa, pc, dy_ac);
    const std::int32_t s_ab = dy_ab != 0 ? slope(pa, pb, dy_ab) : 0;
    const std::int32_t s_bc = dy_bc != 0 ? slope(pb, pc, dy_bc) : 0;
    if ((dy_ab == 0 || s_ab == s_ac) && pa == pb) return;

    // Both cases end in one call of draw_spans, which the compiler then builds into this
    // routine: a call would pass most of its arguments through the stack.
    Edges e{};
    const Slopes lower{static_cast<std::uint32_t>(std::max(s_ac, s_bc)),
                       static_cast<std::uint32_t>(std::min(s_ac, s_bc))};
    Slopes upper = lower;
    int first_row = 0, split_row = 0, end_row = 0;
    if (yb > 1 && dy_ab != 0) {
        e.left = pa;
        e.right = pa + 0xFFF;
        e.left_slope = static_cast<std::uint32_t>(std::min(s_ab, s_ac));
        e.right_slope = static_cast<std::uint32_t>(std::max(s_ab, s_ac));
        if (yb > 201) yb = 201;
        e.clip_top(ya);
        e.left += static_cast<std::uint32_t>(ya * 320) << 16;
        e.right += static_cast<std::uint32_t>(ya * 320) << 16;
        // The lower half starts on row yb (below row 1) where the upper one ends; when the
        // upper half reaches row 201 or b and c share a row, it has no rows.
        upper = {e.left_slope, e.right_slope};
        first_row = ya;
        split_row = yb;
        end_row = std::min(yc, 201);
    } else {
        const std::uint32_t edge = pa + static_cast<std::uint32_t>(s_ac) * dy_ab;
        const bool edge_left = static_cast<std::int32_t>(edge) < static_cast<std::int32_t>(pb);
        e.left = edge_left ? edge : pb;
        e.right = (edge_left ? pb : edge) + 0xFFF;
        const auto offset = static_cast<std::uint32_t>(std::max(ya, 1) * 320) << 16;
        e.left += offset;
        e.right += offset;

        if (dy_bc == 0) return;
        e.left_slope = lower.left;
        e.right_slope = lower.right;
        if (yc > 201) yc = 201;
        e.clip_top(yb);
        if (yc <= yb) return;
        first_row = yb;
        split_row = yb;
        end_row = yc;
    }
    draw_spans(e.left, e.right, upper, lower, first_row, split_row, end_row, clip, colour);
}
