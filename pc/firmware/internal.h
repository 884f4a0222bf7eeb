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
// Runs one real-mode service: time passes and interrupts take the real-mode vectors.
void enter_real_mode();
void leave_real_mode();

}  // namespace pc
