#include "DisplayProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    // While the probe looks, windows come and go: the plug-in's own as it
    // opens, and those of other tests sharing the display. A window that
    // vanishes between the look at the tree and the look at it is simply not
    // there; Xlib's default handler would end the test process for it
    // (BadWindow). The previous handler is back once the replies are in.
    class IgnoredRequestErrors
    {
    public:
        explicit IgnoredRequestErrors (::Display* d) : display (d), previous (XSetErrorHandler (ignore)) {}

        ~IgnoredRequestErrors()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }

        IgnoredRequestErrors (const IgnoredRequestErrors&) = delete;
        IgnoredRequestErrors& operator= (const IgnoredRequestErrors&) = delete;

    private:
        static int ignore (::Display*, XErrorEvent*) { return 0; }

        ::Display* display;
        XErrorHandler previous;
    };
}

struct DisplayProbe::Connection
{
    ::Display* display = XOpenDisplay (nullptr);

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void collectEmbedded (::Window window, std::vector<WindowInfo>& found, int depth) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
            collectEmbedded (children[i], found, depth + 1);

        if (children != nullptr)
            XFree (children);

        XWindowAttributes attributes {};

        if (count == 0 && depth >= 2 && XGetWindowAttributes (display, window, &attributes) != 0)
            found.push_back ({ window, attributes.width, attributes.height, attributes.map_state == IsViewable });
    }
};

DisplayProbe::DisplayProbe() : connection (std::make_unique<Connection>()) {}
DisplayProbe::~DisplayProbe() = default;

bool DisplayProbe::isOpen() const { return connection->display != nullptr; }

std::vector<DisplayProbe::WindowInfo> DisplayProbe::embeddedWindows (WindowId top) const
{
    std::vector<WindowInfo> found;
    const IgnoredRequestErrors ignored (connection->display);
    XSync (connection->display, False);
    connection->collectEmbedded (top, found, 0);
    return found;
}

juce::Colour DisplayProbe::pixel (WindowId window, int x, int y) const
{
    const IgnoredRequestErrors ignored (connection->display);
    auto* image = XGetImage (connection->display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto value = XGetPixel (image, 0, 0);
    XDestroyImage (image);

    // The server's 24-bit true-colour visual: red, green, blue from the top byte down.
    return juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff),
                         (juce::uint8) (value & 0xff));
}
