// Shared between the firmware's own files.
#pragma once

#include <cstdint>

#include "pc/firmware/firmware.h"

namespace pc {

void reset_memory(PoolSizes sizes);
void reset_interrupts();
void reset_dos();
void restore_interrupts_for_exit();
std::uint8_t* conventional_memory();
// The host address of `size` bytes from the linear address segment:offset on, or nullptr
// unless the first of them and all the rest lie in conventional memory (below A0000h).
std::uint8_t* real_mode_buffer(std::uint16_t segment, std::uint16_t offset, std::uint32_t size);
// Runs one real-mode service: time passes and interrupts take the real-mode vectors.
void enter_real_mode();
void leave_real_mode();

}  // namespace pc
