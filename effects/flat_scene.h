// The preparation both logo scenes share.
#pragma once

#include <cstdint>

// Points the flat renderer's motion at `script`, places the word's buffers and face
// records, and takes the script's opening step (its first position and spin).
void begin_flat_scene(const std::uint8_t* script);
