#include "BuiltModule.h"
#include "DisplayProbe.h"
#include "HostWindow.h"
#include "MessageLoop.h"
#include "PluginHosting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace brassling::test;

// The built "Brassling Guitar.vst3" loaded through the framework's VST3
// hosting, its editor opened in a real window on the display server, as a DAW
// on Linux shows it: the host embeds the plug-in's own X window in its own.

namespace
{
    std::string describe (const std::vector<DisplayProbe::WindowInfo>& windows)
    {
        std::string text;

        for (const auto& w : windows)
            text += std::to_string (w.width) + "x" + std::to_string (w.height) + (w.viewable ? " shown; " : " hidden; ");

        return windows.empty() ? "no windows" : text;
    }

    class HostedEditor : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (server.isOpen()) << brassling::test::needsDisplayMessage;

            juce::String error;
            plugin = brassling::hosting::loadPlugin (brassling::test::builtModule(), 48000.0, 512, error).instance;
            ASSERT_NE (plugin, nullptr) << error;
            plugin->prepareToPlay (48000.0, 512);
        }

        void TearDown() override
        {
            closeEditor();

            if (plugin != nullptr)
                plugin->releaseResources();
        }

        void openEditor()
        {
            ASSERT_TRUE (plugin->hasEditor());
            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            window = std::make_unique<HostWindow> (*editor);
        }

        void closeEditor()
        {
            window.reset();
            editor.reset();
            pumpMessages (50);
        }

        DisplayProbe::WindowId hostWindowId() const { return reinterpret_cast<DisplayProbe::WindowId> (window->getPeer()->getNativeHandle()); }

        // Waits until the plug-in's window is on screen and returns what the
        // server says of it.
        DisplayProbe::WindowInfo waitForPluginWindow()
        {
            DisplayProbe::WindowInfo info {};

            const auto shown = pumpMessagesUntil (
                [&] {
                    const auto inner = server.embeddedWindows (hostWindowId());

                    if (inner.size() != 1 || ! inner.front().viewable)
                        return false;

                    info = inner.front();
                    return true;
                },
                5000);

            EXPECT_TRUE (shown) << "the plug-in's window never appeared inside the host's: "
                                << describe (server.embeddedWindows (hostWindowId()));
            return info;
        }

        std::vector<float> hostValues() const
        {
            std::vector<float> values;
            for (auto* p : plugin->getParameters())
                values.push_back (p->getValue());
            return values;
        }

        DisplayProbe server;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<HostWindow> window;
    };
} // namespace

TEST_F (HostedEditor, OpensAt700By300AndRefusesToBeResized)
{
    openEditor();
    const auto shown = waitForPluginWindow();

    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (shown.width, 700);
    EXPECT_EQ (shown.height, 300);

    // The host resizes its side as a user dragging the window's corner would;
    // a plug-in that refuses resizing keeps its own window as it was.
    editor->setSize (900, 500);
    pumpMessages (300);
    ASSERT_EQ (editor->getWidth(), 900) << "the host's side should have taken the new size";

    const auto afterResize = server.embeddedWindows (hostWindowId());
    ASSERT_EQ (afterResize.size(), 1u);
    EXPECT_EQ (afterResize.front().width, 700);
    EXPECT_EQ (afterResize.front().height, 300);
}

TEST_F (HostedEditor, ShowsThePaintedFaceInTheHostsWindow)
{
    openEditor();
    const auto shown = waitForPluginWindow();

    // The face may reach the server in more than one piece when the machine
    // is busy, so the whole of what is checked is waited for. The three
    // points are judged as read together in the last look: a later read could
    // catch the server clearing the window for a repaint.
    const juce::Colour background (0xff18282b), brass (0xffd6a650);
    juce::Colour corner, bell, valve;
    const auto faceIsShown = [&] {
        corner = server.pixel (shown.id, 10, 10);
        bell = server.pixel (shown.id, 645, 60);
        valve = server.pixel (shown.id, 584, 48);
        return corner == background && bell == brass && valve == brass;
    };
    pumpMessagesUntil (faceIsShown, 3000);
    ASSERT_EQ (corner, background) << "background is " << corner.toDisplayString (false);
    EXPECT_EQ (bell, brass) << "inside the trumpet's bell";
    EXPECT_EQ (valve, brass) << "on the first valve";
}

TEST_F (HostedEditor, ClosingAndReopeningBuildsAFreshWindowAndChangesNoParameter)
{
    for (auto* p : plugin->getParameters())
        p->setValueNotifyingHost (0.3f);

    const auto values = hostValues();
    juce::MemoryBlock stateBefore;
    plugin->getStateInformation (stateBefore);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        const auto shown = waitForPluginWindow();
        EXPECT_EQ (shown.width, 700);
        EXPECT_EQ (shown.height, 300);

        closeEditor();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        EXPECT_EQ (hostValues(), values);
    }

    juce::MemoryBlock stateAfter;
    plugin->getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
}
