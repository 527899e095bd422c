#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// The tests' own connection to the X display server, for what a user would
// see of the windows on it, independent of what the framework's components
// believe about themselves. Linux only.
//
// The test programs share the display with each other, and windows come and
// go while a test looks at them; a request about a window that has just
// vanished fails (BadWindow). Xlib's default handler would end the test
// process for that, so from the first connection on failed requests are
// ignored for the whole process (and for each question asked here, whatever
// handler is in place then), and each call here answers as if the window were
// not there.
namespace brassling::test
{
    // Why a suite that puts windows on the display fails without one.
    inline constexpr const char* needsDisplayMessage = "needs a display: run under xvfb-run";

    // True when $DISPLAY names a server that takes connections. The
    // connection that answers stays open for the whole test process.
    bool displayIsReachable();

    class DisplayConnection
    {
    public:
        using WindowId = unsigned long;

        struct WindowState
        {
            int width, height;
            bool viewable;
        };

        // To the server $DISPLAY names; isOpen() tells whether it answered.
        DisplayConnection();
        ~DisplayConnection();

        DisplayConnection (const DisplayConnection&) = delete;
        DisplayConnection& operator= (const DisplayConnection&) = delete;

        bool isOpen() const;

        // Waits until the server has handled every request made so far.
        void sync() const;

        // The atom of that name, made on the server if it is not there yet.
        unsigned long atom (const char* name) const;

        // A window manager makes these atoms when it starts, and the
        // framework takes some for granted or only looks up ones that already
        // exist, so on a bare display (no window manager, as xvfb-run gives)
        // they have to be made before the framework first connects.
        void defineWindowManagerAtoms() const;

        WindowId rootWindow() const;

        // The window's children, bottom to top; none if it has vanished.
        std::vector<WindowId> childrenOf (WindowId window) const;

        std::optional<WindowState> stateOf (WindowId window) const;

        // A property's bytes, or empty if the window has none of that type.
        // Items of a 32-bit property come as longs, as Xlib hands them over.
        std::string property (WindowId window, const char* name, const char* type) const;

        // One pixel of a window's contents as the server holds them, as
        // 0xRRGGBB (the server's 24-bit true-colour visual).
        std::optional<std::uint32_t> pixel (WindowId window, int x, int y) const;

        // What a window manager sends a window for one of the protocols it
        // takes part in (WM_PROTOCOLS), such as WM_DELETE_WINDOW for its
        // close button.
        void sendProtocolMessage (WindowId window, const char* protocol) const;

    private:
        _XDisplay* display = nullptr;
    };
}
