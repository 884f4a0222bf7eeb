// How long the show runs when its card plays: it returns to DOS by itself after this
// retrace (the last line of the stored whole-show trace, which a test checks).
#pragma once

#include <cstdint>

constexpr std::int64_t show_last_retrace_with_card = 10443;
