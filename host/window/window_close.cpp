/*
 * Sorts close requests with a flag that window_closed() sets and quit_asked() uses up: close,
 * quit, quit gives press_esc, none, quit.
 */
#include "host/window/window_close.h"

CloseRequests::Action CloseRequests::window_closed()
{
    quit_follows_ = true;
    return count();
}

CloseRequests::Action CloseRequests::quit_asked()
{
    if (quit_follows_) {
        quit_follows_ = false;
        return Action::none;
    }
    return count();
}

CloseRequests::Action CloseRequests::count() { return ++closes_ == 1 ? Action::press_esc : Action::quit; }
