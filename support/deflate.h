// Byte buffers compressed with zlib's deflate, whole, in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// `level` 1 (fastest) to 9 (smallest).
std::string deflate_bytes(std::span<const std::uint8_t> bytes, int level = 1);
// Inflates into `out`, which must be exactly the original's size; false otherwise.
bool inflate_bytes(std::string_view compressed, std::span<std::uint8_t> out);
