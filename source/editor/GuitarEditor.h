#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class BrasslingGuitar;

// The plug-in's window.
class GuitarEditor : public juce::AudioProcessorEditor
{
public:
    GuitarEditor (BrasslingGuitar& processor,
                  juce::AudioProcessorValueTreeState& parameters,
                  std::atomic<float>& trackedHz);
    ~GuitarEditor() override;

private:
    std::atomic<float>& trackedHzSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuitarEditor)
};
