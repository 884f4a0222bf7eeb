#include "host/window/window_size.h"

#include <algorithm>

void fitting_window_size(int usable_width, int usable_height, int& width, int& height)
{
    // Room for a title bar and borders, which the desktop's usable area does not leave out.
    constexpr int decoration_width = 16, decoration_height = 64;
    const int factor =
        std::max(1, std::min((usable_width - decoration_width) / 320, (usable_height - decoration_height) / 240));
    width = 320 * factor;
    height = 240 * factor;
}
