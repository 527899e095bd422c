#include "AppWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace
{
    // Other tests share the display, and their windows can vanish between the
    // query of the window tree and a look at one of them (BadWindow). Xlib's
    // default handler would end this process for that; with this one the
    // request simply reports failure and the search goes on.
    int ignoreFailedRequests (::Display*, XErrorEvent*)
    {
        return 0;
    }
}

struct AppWindow::Connection
{
    ::Display* display = openDisplay();

    static ::Display* openDisplay()
    {
        XSetErrorHandler (ignoreFailedRequests);
        return XOpenDisplay (nullptr);
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Atom atom (const char* name) const { return XInternAtom (display, name, False); }

    // The property's bytes, or empty if the window has none of that type.
    std::string property (::Window window, const char* name, ::Atom type) const
    {
        ::Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, atom (name), 0, 1024, False, type,
                                &actualType, &format, &count, &remaining, &data)
            != Success)
            return {};

        std::string bytes;

        // Items of a 32-bit property come back as longs.
        const auto itemSize = format == 32 ? sizeof (long) : static_cast<size_t> (format / 8);

        if (data != nullptr && actualType == type)
            bytes.assign (reinterpret_cast<const char*> (data), count * itemSize);

        if (data != nullptr)
            XFree (data);

        return bytes;
    }

    bool belongsTo (::Window window, pid_t pid) const
    {
        const auto value = property (window, "_NET_WM_PID", XA_CARDINAL);

        if (value.size() < sizeof (long))
            return false;

        long owner = 0;
        value.copy (reinterpret_cast<char*> (&owner), sizeof (long));
        return owner == static_cast<long> (pid);
    }

    ::Window findViewableTopLevel (pid_t pid) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::Window found = 0;

        XSync (display, False);

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && belongsTo (children[i], pid))
                found = children[i];
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }
};

AppWindow::AppWindow() : connection (std::make_unique<Connection>())
{
    // A window manager creates these atoms when it starts. The framework only
    // looks up ones that already exist when the app starts, so on a bare
    // display they have to be there before it, or it never hears the close.
    if (connection->display != nullptr)
        for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "UTF8_STRING" })
            connection->atom (name);
}
AppWindow::~AppWindow() = default;

bool AppWindow::isDisplayOpen() const { return connection->display != nullptr; }

bool AppWindow::waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while ((window = connection->findViewableTopLevel (pid)) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return true;
}

std::string AppWindow::title() const
{
    // The framework writes the title as UTF-8 into WM_NAME.
    return connection->property (window, "WM_NAME", connection->atom ("UTF8_STRING"));
}

void AppWindow::requestClose() const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection->atom ("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (connection->atom ("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (connection->display, window, False, NoEventMask, &event);
    XFlush (connection->display);
}
