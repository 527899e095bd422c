// The editor of the Windows module opened in a host's window, as a Windows
// DAW opens it: the plug-in's own window inside the host's is 700 x 300 and
// shows the painted face, read back from the window through GDI.

#include "MessageLoop.h"
#include "HostWindow.h"
#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using brassling::test::HostWindow;
using brassling::test::pumpMessages;
using brassling::test::pumpMessagesUntil;

namespace
{
    struct ChildWindow
    {
        HWND handle;
        int width, height;
    };

    // Grandchildren are enumerated as well, so the plug-in's window is found however deeply the
    // hosting nests it. Hidden windows are left out.
    std::vector<ChildWindow> descendantsOf (HWND parent)
    {
        std::vector<ChildWindow> found;
        // The lambda captures nothing so that it can serve as a Windows callback, and the list
        // reaches it through the LPARAM. The call returns only after the last child, so the
        // pointer to the local stays valid.
        EnumChildWindows (
            parent,
            [] (HWND child, LPARAM list) -> BOOL {
                RECT client {};
                // A client rectangle starts at 0, 0, which makes its right and bottom the width
                // and height.
                if (IsWindowVisible (child) && GetClientRect (child, &client))
                    reinterpret_cast<std::vector<ChildWindow>*> (list)->push_back ({ child, client.right, client.bottom });
                return TRUE;
            },
            reinterpret_cast<LPARAM> (&found));
        return found;
    }

    juce::Colour pixelOf (HWND window, int x, int y)
    {
        auto* dc = GetDC (window);
        const auto colour = GetPixel (dc, x, y);
        ReleaseDC (window, dc);

        // GetPixel fails for a point it cannot read. Transparent black equals none of the opaque
        // colours the test expects, so a failed read counts as a mismatch.
        if (colour == CLR_INVALID)
            return juce::Colours::transparentBlack;

        // A COLORREF has no alpha; this constructor makes the colour opaque, as the expected 0xff
        // values are.
        return juce::Colour (GetRValue (colour), GetGValue (colour), GetBValue (colour));
    }
}

TEST (EditorUnderWine, OpensAt700By300InTheHostsWindowWithTheFacePainted)
{
    juce::String error;
    auto hosted = brassling::hosting::loadPlugin (juce::File (BRASSLING_VST3_PATH), 48000.0, 512, error);
    ASSERT_NE (hosted.instance, nullptr) << error;

    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 300);

    auto window = std::make_unique<HostWindow> (*editor, juce::Point<int> (40, 40));
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto hostHandle = static_cast<HWND> (peer->getNativeHandle());

    // The plug-in's own window: the one of its size among the host window's.
    HWND pluginWindow = nullptr;
    std::vector<ChildWindow> children;
    const auto shown = pumpMessagesUntil (
        [&] {
            // Filled afresh on each try, so after a timeout it holds the last windows seen, for
            // the failure message.
            children = descendantsOf (hostHandle);
            for (const auto& child : children)
                if (child.width == 700 && child.height == 300)
                    pluginWindow = child.handle;
            return pluginWindow != nullptr;
        },
        10000);

    juce::String sizes;
    for (const auto& child : children)
        sizes << child.width << "x" << child.height << " ";
    ASSERT_TRUE (shown) << "no 700 x 300 window inside the host's; child windows: " << sizes;

    // The points the Linux hosted-editor test reads.
    const juce::Colour background (0xff18282b), brass (0xffd6a650);
    // Painting can come later than the window itself, so the background is polled for. Once it is
    // there, the brass points are read just once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pixelOf (pluginWindow, 10, 10) == background; }, 5000))
        << "background is " << pixelOf (pluginWindow, 10, 10).toDisplayString (false);
    EXPECT_EQ (pixelOf (pluginWindow, 645, 60), brass) << "inside the trumpet's bell";
    EXPECT_EQ (pixelOf (pluginWindow, 584, 48), brass) << "on the first valve";

    // The window only borrows the editor, so it goes first, then the editor. The last pump handles
    // leftover messages while the plug-in instance still exists.
    window.reset();
    editor.reset();
    pumpMessages (100);
}
