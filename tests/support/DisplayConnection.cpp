/*
 * Answers questions about windows through Xlib, turning a request that fails into an empty or
 * absent result. Xlib keeps one error handler for the whole process, not one per connection, so
 * the constructor installs a tolerant one before connecting, and each window query puts it back in
 * place for its own duration. Apart from isOpen() and the destructor, the members use the display
 * pointer unchecked, so callers have to see isOpen() return true first.
 */
#include "DisplayConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brassling::test
{
    namespace
    {
        int ignoreFailedRequests (::Display*, XErrorEvent*)
        {
            // Xlib ignores the value; what matters is that the handler returns, where the default
            // one exits. The failed call still reports through its own result.
            return 0;
        }

        // Once, before the first connection. The framework's own handlers
        // (the program's and a hosted module's copy) ignore such failures too
        // and put back what was there before them when they go, so this one
        // is what every restore comes back to.
        void ignoreFailedRequestsForTheWholeProcess()
        {
            // A static's initialiser runs once, so later connections leave the handler in place at
            // that time alone.
            static const bool installed = [] {
                XSetErrorHandler (ignoreFailedRequests);
                return true;
            }();
            static_cast<void> (installed);
        }

        // For the length of one question to the server: a failure is ignored
        // whatever handler the framework has put in place meanwhile. Each
        // question waits for its reply, so any failure arrives inside.
        class FailuresIgnored
        {
        public:
            FailuresIgnored() : previous (XSetErrorHandler (ignoreFailedRequests)) {}
            // Restores whatever was there at construction, so nested scopes must end in reverse
            // order, as locals do.
            ~FailuresIgnored() { XSetErrorHandler (previous); }

            FailuresIgnored (const FailuresIgnored&) = delete;
            FailuresIgnored& operator= (const FailuresIgnored&) = delete;

        private:
            XErrorHandler previous;
        };
    }

    DisplayConnection::DisplayConnection()
    {
        ignoreFailedRequestsForTheWholeProcess();
        display = XOpenDisplay (nullptr);
    }

    DisplayConnection::~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool DisplayConnection::isOpen() const { return display != nullptr; }

    // False keeps events already queued; True would discard them.
    void DisplayConnection::sync() const { XSync (display, False); }

    unsigned long DisplayConnection::atom (const char* name) const { return XInternAtom (display, name, False); }

    void DisplayConnection::defineWindowManagerAtoms() const
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "UTF8_STRING" })
            atom (name);

        sync();
    }

    DisplayConnection::WindowId DisplayConnection::rootWindow() const { return XDefaultRootWindow (display); }

    std::vector<DisplayConnection::WindowId> DisplayConnection::childrenOf (WindowId window) const
    {
        const FailuresIgnored ignored;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return {};

        // Copied because Xlib owns the list and it is freed below. With no children the pointer is
        // null and the count 0, which makes an empty range.
        std::vector<WindowId> found (children, children + count);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    std::optional<DisplayConnection::WindowState> DisplayConnection::stateOf (WindowId window) const
    {
        const FailuresIgnored ignored;
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return std::nullopt;

        // IsViewable also needs every ancestor to be mapped, so a mapped window inside an unmapped
        // parent counts as not viewable.
        return WindowState { attributes.width, attributes.height, attributes.map_state == IsViewable };
    }

    std::string DisplayConnection::property (WindowId window, const char* name, const char* type) const
    {
        const auto wantedType = atom (type);
        const FailuresIgnored ignored;
        ::Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // The length is counted in 32-bit units, so at most 4096 bytes of the property are fetched
        // from the server and anything longer is cut there.
        if (XGetWindowProperty (display, window, atom (name), 0, 1024, False, wantedType, &actualType, &format, &count,
                                &remaining, &data)
            != Success)
            return {};

        std::string bytes;
        // Format 32 items sit in memory as longs, 8 bytes each on 64-bit Linux: two atoms give 16
        // bytes, though the server sent 8.
        const auto itemSize = format == 32 ? sizeof (long) : static_cast<size_t> (format / 8);

        // On a type mismatch Xlib reports the property's real type, and for a missing property
        // None; both leave the result empty.
        if (data != nullptr && actualType == wantedType)
            bytes.assign (reinterpret_cast<const char*> (data), count * itemSize);

        if (data != nullptr)
            XFree (data);

        return bytes;
    }

    std::optional<std::uint32_t> DisplayConnection::pixel (WindowId window, int x, int y) const
    {
        const FailuresIgnored ignored;
        // Fails, and gives null, when the window is not viewable or the point lies outside it.
        auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return std::nullopt;

        const auto value = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        // Keeps the low 24 bits: 0xff102030 becomes 0x102030.
        return static_cast<std::uint32_t> (value & 0xffffff);
    }

    void DisplayConnection::sendProtocolMessage (WindowId window, const char* protocol) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom ("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (atom (protocol));
        event.xclient.data.l[1] = CurrentTime;

        // With an empty event mask the server delivers to the client that created the window,
        // whatever events it selected.
        XSendEvent (display, window, False, NoEventMask, &event);
        // Nothing here waits for a reply, so without the flush the event could stay in Xlib's
        // output buffer.
        XFlush (display);
    }
}
