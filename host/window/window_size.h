// The window's size when none is asked for.
#pragma once

// The largest whole multiple of 320 x 240 that fits in the desktop's usable area with room
// for the window's decorations (at least 320 x 240).
void fitting_window_size(int usable_width, int usable_height, int& width, int& height);
