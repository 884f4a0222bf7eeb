// Reads and writes of words in pool memory. Pool blocks carry no alignment promise, so
// the work arrays and face records are reached byte-wise through these helpers.
#pragma once

#include <cstdint>
#include <cstring>

template <typename T>
inline T load_at(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
inline void store_at(std::uint8_t* p, const T& value)
{
    std::memcpy(p, &value, sizeof value);
}
