#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A host's plug-in window: a native top-level window holding the hosted
// editor, shown as soon as it is made. The editor stays the caller's.
namespace brassling::test
{
    struct HostWindow : juce::DocumentWindow
    {
        explicit HostWindow (juce::AudioProcessorEditor& editor, std::optional<juce::Point<int>> topLeft = {})
            : juce::DocumentWindow ("Brassling Guitar", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            setContentNonOwned (&editor, true);

            if (topLeft)
                setTopLeftPosition (*topLeft);

            setVisible (true);
        }

        void closeButtonPressed() override {}
    };
}
