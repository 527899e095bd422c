#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The bus layouts the tests ask for, as a host asks: one input bus and one
// output bus.
namespace test_support
{
    inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input,
                                                       const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    inline juce::AudioChannelSet monoOrStereo (int channels)
    {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }

    // Mono or stereo in, mono or stereo out, by channel counts.
    inline juce::AudioProcessor::BusesLayout layoutOf (int inputChannels, int outputChannels)
    {
        return layoutOf (monoOrStereo (inputChannels), monoOrStereo (outputChannels));
    }

    // Sets that layout; false when the processor refuses it.
    inline bool setLayout (juce::AudioProcessor& processor, int inputChannels, int outputChannels)
    {
        return processor.setBusesLayout (layoutOf (inputChannels, outputChannels));
    }
}
