#include "host/window/window_manager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int ignore_error(Display*, XErrorEvent*) { return 0; }

// The window that root's _NET_SUPPORTING_WM_CHECK (or a window's) names, if any.
Window supporting_window(Display* display, Window of)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

}  // namespace

bool window_manager_runs(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A manager that has gone leaves the property behind, naming a window that is no more
    // (an error to ask about, which is ignored here): a live one names itself.
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignore_error);
    const Window child = supporting_window(display, DefaultRootWindow(display));
    const bool runs = child != None && supporting_window(display, child) == child;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

#else

bool window_manager_runs(SDL_Window*) { return true; }

#endif
