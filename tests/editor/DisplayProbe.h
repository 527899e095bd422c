#pragma once

#include "DisplayConnection.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brassling::test
{

    // The display server's own view of the windows on it, through a connection
    // of its own: what a user would see, independent of what the framework's
    // components believe about themselves.
    class DisplayProbe
    {
    public:
        using WindowId = brassling::test::DisplayConnection::WindowId;

        bool isOpen() const;

        struct WindowInfo
        {
            WindowId id;
            int width, height;
            bool viewable;
        };

        // The windows embedded in a top-level window's own child windows, that
        // hold no windows themselves. A host on this platform embeds a plug-in's
        // window in a child window it makes for it, and the framework draws all
        // of a window's components into that one native window, so inside a
        // host's window this finds exactly the plug-in's window.
        std::vector<WindowInfo> embeddedWindows (WindowId top) const;

        // One pixel of a window's contents as the server holds them.
        juce::Colour pixel (WindowId window, int x, int y) const;

    private:
        brassling::test::DisplayConnection server;
    };
} // namespace brassling::test
