// Requests to close the window. One close by the window manager arrives twice, as the
// window's close event and then as a quit; that counts once. The first close ends the
// show as Esc does (its shut-down runs); only a second, separate one quits at once.
#pragma once

class CloseRequests {
public:
    enum class Action { none, press_esc, quit };
    Action window_closed();
    Action quit_asked();

private:
    Action count();
    int closes_ = 0;
    bool quit_follows_ = false;  // the quit that comes after the window's own close event
};
