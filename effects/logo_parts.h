// The preparation both logo parts share.
#pragma once

#include <cstdint>

#include "render3d/fillers.h"

// Points the flat renderer's motion at `script`, places the word's buffers and face
// records, and takes the script's opening step (its first position and spin).
void begin_logo_part(const std::uint8_t* script);

// The rows of the frame (0..199) from the first row of either span to the last row of
// either. Fed with the rows the filler drew on in the last two frames, they are where a
// logo part's frame and screen can differ from each other or from their background.
RowSpan rows_of_either(RowSpan a, RowSpan b);
