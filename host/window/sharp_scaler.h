// Scales the 320 x 200 screen to any size sharply: as if each pixel were first enlarged
// by whole factors (nearest neighbour) and that picture then fitted smoothly (bilinear),
// so pixels stay crisp squares-ish and only their edges are blended.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class SharpScaler {
public:
    using ChangedRows = std::array<bool, 200>;  // one for each source row

    void configure(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Source: 320 x 200 pixels 0x00RRGGBB. Destination: rows of `pitch` pixels.
    // Into the same destination as the call before, only the rows that depend on source
    // rows which changed since then are written: the others still hold their pixels.
    void scale(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch);
    // The same, told which source rows changed since the call before (into the same
    // destination; else every row is written).
    void scale(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch,
               const ChangedRows& changed);
    // The destination's pixels were lost (the window was exposed, resized, moved to
    // another display): the next scale writes every row.
    void redraw_all()
    {
        kept_ = false;
        last_source_.clear();
    }

private:
    struct Tap {
        std::uint16_t first, second;  // source index on this axis
        std::uint16_t weight;         // of the second, 0..256
    };
    static std::vector<Tap> taps(int out, int in);
    // Writes the rows that depend on the changed source rows.
    void draw(std::span<const std::uint32_t> source, std::uint32_t* destination, int pitch, const ChangedRows& changed);

    int width_ = 0, height_ = 0;
    std::vector<Tap> columns_, rows_;
    bool whole_columns_ = false;              // every column a copy of one source column (a whole factor across)
    std::vector<std::uint32_t> wide_rows_;    // every source row scaled across: 200 x width
    std::vector<std::uint32_t> last_source_;  // the source of the last self-told scale; empty: none kept
    bool kept_ = false;                       // the destination holds the last scale's rows
    const std::uint32_t* last_destination_ = nullptr;
    int last_pitch_ = 0;
};
