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
namespace
{
    const bool windowManagerAtomsDefined = [] {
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
