// The screen's mode, set through the BIOS video service.
#pragma once

#include <cstdint>

constexpr std::uint8_t text_mode = 0x03;      // 80 x 25 colour text
constexpr std::uint8_t graphics_mode = 0x13;  // 320 x 200, 256 colours

void set_video_mode(std::uint8_t mode);
