#include "host/window/x_window_gone.h"

#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<bool> gone{false};
XErrorHandler earlier = nullptr;

int on_x_error(Display* display, XErrorEvent* error)
{
    // Once the window is gone, whatever still names it fails: a request on the window
    // itself (BadWindow) or a picture put into it (BadDrawable, as the software renderer's
    // shared-memory copy meets it first); none of it matters any more. The window is the
    // only drawable this program has.
    if (error->error_code == BadWindow || error->error_code == BadDrawable || gone) {
        gone = true;
        return 0;
    }
    return earlier ? earlier(display, error) : 0;
}

}  // namespace

void watch_for_window_gone()
{
    // Before the video starts: the handler it installs hands errors on to this one, and it
    // puts this one back as it ends, when the last requests on the window still fail.
    if (!earlier) earlier = XSetErrorHandler(on_x_error);
}

bool window_gone() { return gone; }
