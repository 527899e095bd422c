/*
 * Finds embedded windows and reads pixels over the probe's own server connection. The search
 * recurses from a top-level window and gathers childless windows into one list. Colours are
 * unpacked from the server's packed value.
 */
#include "DisplayProbe.h"

namespace brassling::test
{

    namespace
    {
        // Collects the windows inside `window` that hold no windows themselves,
        // from its grandchildren down.
        void collectEmbedded (const brassling::test::DisplayConnection& server, DisplayProbe::WindowId window,
                              std::vector<DisplayProbe::WindowInfo>& found, int depth)
        {
            const auto children = server.childrenOf (window);

            for (auto child : children)
                collectEmbedded (server, child, found, depth + 1);

            // The top is depth 0, so a childless window directly inside it, at depth 1, is passed
            // over.
            if (! children.empty() || depth < 2)
                return;

            // A window whose state can't be had is left out.
            if (const auto state = server.stateOf (window))
                found.push_back ({ window, state->width, state->height, state->viewable });
        }
    }

    bool DisplayProbe::isOpen() const { return server.isOpen(); }

    std::vector<DisplayProbe::WindowInfo> DisplayProbe::embeddedWindows (WindowId top) const
    {
        std::vector<WindowInfo> found;
        server.sync();
        collectEmbedded (server, top, found, 0);
        return found;
    }

    juce::Colour DisplayProbe::pixel (WindowId window, int x, int y) const
    {
        const auto rgb = server.pixel (window, x, y);

        // A failed read gives transparent black, distinct from the opaque black of a real pixel.
        if (! rgb)
            return {};

        return juce::Colour (static_cast<juce::uint8> (*rgb >> 16), static_cast<juce::uint8> (*rgb >> 8),
                             static_cast<juce::uint8> (*rgb));
    }
} // namespace brassling::test
