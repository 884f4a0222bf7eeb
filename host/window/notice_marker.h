// Whether the window's first start notice on the intro's flashing was shown to this user:
// a marker under the user's state folder ($XDG_STATE_HOME, else ~/.local/state).
#pragma once

#include <string>

#include "host/session/options.h"

// The marker's path from the two variables (either may be null or empty; a relative
// XDG_STATE_HOME is ignored, as the base-directory rules say); empty when there is no home.
std::string notice_marker_path(const char* xdg_state_home, const char* home);

// Whether this start shows the notice: a window (not --headless), not --no-notice, not
// --start-at a moment after the intro's flicker, and no marker yet.
bool first_run_notice_wanted(const HostOptions& options);

// Leaves the marker (its folders made as needed); false when it could not be written.
bool mark_notice_seen();
