// CRC-32 (IEEE 802.3, the one of PNG and zip), through zlib.
#pragma once

#include <cstdint>
#include <span>

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
