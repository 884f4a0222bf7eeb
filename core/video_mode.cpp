#include "core/video_mode.h"

#include "platform/platform.h"

void set_video_mode(std::uint8_t mode)
{
    RealModeRegisters regs;
    regs.ax = mode;  // AH = 00h: set mode
    real_mode_int(0x10, regs);
}
