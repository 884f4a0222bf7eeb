// The preparation both logo parts share.
#pragma once

#include <cstdint>

// Points the flat renderer's motion at `script`, places the word's buffers and face
// records, and takes the script's opening step (its first position and spin).
void begin_logo_part(const std::uint8_t* script);
