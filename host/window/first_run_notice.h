// The warning a viewer meets before the intro's flicker: said on standard error at every
// start of the window, and the first time the window is started for a user a notice over
// the black screen that waits for a key (play, play calm, or leave) before the show starts.
// A marker under the user's state folder ($XDG_STATE_HOME, else ~/.local/state) remembers
// that it was shown.
#pragma once

#include "host/session/options.h"
#include "host/window/notice_marker.h"

class VideoWindow;

// The line on standard error.
void say_flash_warning();

enum class NoticeAnswer { play, calm, quit };

// Opens the window (as the options ask) on the notice, waits for Space, P or Enter (play),
// C (play in the calm view) or Esc, Q or the window's closing (quit), and leaves the marker
// unless the viewer left.
NoticeAnswer run_first_run_notice(VideoWindow& window, const HostOptions& options);
