#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

// A bare X server with no window manager, as xvfb-run gives, has not yet
// defined the window-manager atoms that the framework's X11 code takes for
// granted when it creates a window (it sets WM_PROTOCOLS unconditionally and
// reads WM_STATE), and the server rejects those requests. Defining them before
// the framework first talks to the server makes such a server behave like a
// desktop. The connection stays open so that the server does not reset, and
// forget them, before the framework connects.
//
// The test programs share the display with each other, and the windows of a
// hosted plug-in come and go as it opens; a request about a window that has
// just vanished fails (BadWindow). Xlib's default handler would end the test
// process for that. The framework's own handlers (the program's and the
// hosted module's copy) ignore such failures and restore what was there
// before them when they go, so an ignoring handler installed first is what
// every restore comes back to.
namespace
{
    int ignoreFailedRequests (::Display*, XErrorEvent*)
    {
        return 0;
    }

    const bool windowManagerAtomsDefined = [] {
        XSetErrorHandler (ignoreFailedRequests);

        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (display, name, False);

        XSync (display, False);
        return true;
    }();
} // namespace
