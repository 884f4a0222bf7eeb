// A window destroyed from outside (xdotool windowclose, a crashed window manager): every
// X request on it then fails with BadWindow, and Xlib's default handler ends the process
// on the spot, outputs unfinished. Watched for here, so that the host ends the run as a
// quit instead.
#pragma once

// Installs the X error handler; before SDL_Init (without an X display it is never called).
void watch_for_window_gone();
// Whether an X request has failed on a window that is no more.
bool window_gone();
