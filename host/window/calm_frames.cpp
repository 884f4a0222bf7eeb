/*
 * Feeds the current screen through the calm blend while the view is switched on, and reports
 * whether the picture to hand over has changed.
 */
#include "host/window/calm_frames.h"

#include <utility>

bool CalmFrames::at_retrace()
{
    // Read once, because the window's thread may switch it at any moment and the steps below must
    // agree.
    const bool on = wanted_;
    if (!on || !running_ || forget_) view_.reset();
    running_ = on;
    forget_ = false;
    const bool was_ready = std::exchange(ready_, on);
    if (!on) return was_ready;  // the exact picture again
    current_screen_rgb(exact_);
    view_.present(exact_, blended_);
    if (was_ready && blended_ == latest_) return false;
    latest_ = blended_;
    return true;
}
