#pragma once
#include <SDL.h>
#include <cstdint>
// The PC keyboard's set-1 make code for a key (0 when it has none here).
std::uint8_t set1_scan_code(SDL_Scancode key);
