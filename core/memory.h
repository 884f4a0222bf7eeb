// Memory requests that end the program when a pool cannot meet them.
#pragma once

#include <cstdint>

std::uint8_t* low_alloc_or_exit(std::uint32_t size);
std::uint8_t* high_alloc_or_exit(std::uint32_t size);
std::uint8_t* any_alloc_or_exit(std::uint32_t size);
