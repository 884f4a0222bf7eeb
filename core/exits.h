// The two ways back to DOS: the orderly one and the one for a memory request that cannot
// be met. What start-up sets going and must be undone first (the music, the frame timer)
// registers its undoing here when it starts, and both ways out run those handlers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using ShutDownHandler = void (*)();

// The handlers registered so far. They run in registration order: start-up starts the
// music before it installs the frame timer, and the music is stopped before the timer.
struct ExitRegistry {
    std::array<ShutDownHandler, 4> handlers{};
    std::size_t count = 0;
};
extern ExitRegistry exit_registry;

// Adds `handler` to those run on the way out. A handler already registered is not added
// again; when all four places are taken, it is not added.
void at_shut_down(ShutDownHandler handler);
// Runs the registered handlers, then returns to DOS with `status`.
[[noreturn]] void leave_to_dos(std::uint8_t status);
// Text mode 3, "Couldn't allocate memory for the program!", the registered handlers, then
// DOS with status 1.
[[noreturn]] void out_of_memory_exit();
