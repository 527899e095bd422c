#include "DisplayProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
    XSync (connection->display, False);
    connection->collectEmbedded (top, found, 0);
    return found;
}

juce::Colour DisplayProbe::pixel (WindowId window, int x, int y) const
{
    auto* image = XGetImage (connection->display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto value = XGetPixel (image, 0, 0);
    XDestroyImage (image);

    // The server's 24-bit true-colour visual: red, green, blue from the top byte down.
    return juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff),
                         (juce::uint8) (value & 0xff));
}
