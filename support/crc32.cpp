#include "support/crc32.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    uLong value = crc;
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
        value = ::crc32(value, bytes.data(), static_cast<uInt>(piece));
        bytes = bytes.subspan(piece);
    }
    return static_cast<std::uint32_t>(value);
}
