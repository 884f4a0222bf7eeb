#include "core/exits.h"

#include <algorithm>

#include "core/video_mode.h"
#include "platform/platform.h"

ExitRegistry exit_registry;

void at_shut_down(ShutDownHandler handler)
{
    ExitRegistry& r = exit_registry;
    const auto registered = r.handlers.begin() + static_cast<std::ptrdiff_t>(r.count);
    if (std::find(r.handlers.begin(), registered, handler) != registered) return;
    if (r.count < r.handlers.size()) r.handlers[r.count++] = handler;
}

void leave_to_dos(std::uint8_t status)
{
    for (std::size_t i = 0; i < exit_registry.count; ++i) exit_registry.handlers[i]();
    exit_to_dos(status);
}

void out_of_memory_exit()
{
    set_video_mode(text_mode);
    print_text("Couldn't allocate memory for the program!$");
    leave_to_dos(1);
}
