// The two triangle fillers. Both draw into target_frame_buffer and take packed vertices:
// x (signed 16-bit) in the upper half, y (signed 16-bit) in the lower half.
#pragma once

#include <cstdint>

enum class SpanMode { solid, blend };

// Rows first..end-1 of the frame; none when end <= first.
struct RowSpan {
    std::int32_t first = 0, end = 0;
};
constexpr RowSpan all_frame_rows{0, 200};

// What the fillers draw into and read from; at the program's start, no frame, no
// textures and solid spans.
struct FillTarget {
    std::uint8_t* target_frame_buffer = nullptr;
    std::uint8_t* env_texture = nullptr;  // 64 KB aligned, 256 bytes a row; rows/columns 0..127 read
    // How the flat filler writes a span: in its colour, or through span_blend_table.
    SpanMode span_mode = SpanMode::solid;
    // 64 KB aligned; entry colour * 256 + pixel is the blended pixel.
    std::uint8_t* span_blend_table = nullptr;
    // Every row the flat filler wrote a pixel on since it was last emptied lies in here
    // (rows 1..200); it grows as the filler draws.
    RowSpan flat_rows_drawn;
};
extern FillTarget fill_target;

// ---- Flat filler: rows 1..200 (row 200 lies in the spare bytes after the frame) ---------
void fill_flat_triangle(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint8_t colour);

// ---- Texture filler: rows 0..199, texels of env_texture, wrapping every 128 -------------
struct TexturedCorner {
    std::uint32_t packed;
    std::uint16_t u, v;  // unsigned 8.8 texel positions
};
void fill_textured_triangle(TexturedCorner a, TexturedCorner b, TexturedCorner c);
