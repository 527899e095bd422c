#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

// The bus layouts the tests ask for, as a host asks: one input bus and one
// output bus.
namespace brassling::test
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

    // The layouts the plug-in plays in, by channel counts: mono or stereo in,
    // the same or stereo out.
    struct ChannelCounts
    {
        int inputs;
        int outputs;
    };

    inline constexpr ChannelCounts acceptedChannelCounts[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };

    // Layouts a host can ask for through a VST3 speaker arrangement, and
    // whether the plug-in takes each: the accepted ones and a refused
    // neighbour of each kind.
    struct LayoutCase
    {
        std::string description;
        juce::AudioChannelSet input, output;
        bool accepted;
    };

    inline std::vector<LayoutCase> speakerLayoutCases()
    {
        using Set = juce::AudioChannelSet;
        std::vector<LayoutCase> cases;

        const auto nameOf = [] (int channels) { return std::string (channels == 1 ? "mono" : "stereo"); };

        for (const auto& counts : acceptedChannelCounts)
            cases.push_back ({ nameOf (counts.inputs) + " to " + nameOf (counts.outputs), monoOrStereo (counts.inputs),
                               monoOrStereo (counts.outputs), true });

        cases.insert (cases.end(), {
                                       { "stereo to mono", Set::stereo(), Set::mono(), false },
                                       { "mono to LCR", Set::mono(), Set::createLCR(), false },
                                       { "stereo to quadraphonic", Set::stereo(), Set::quadraphonic(), false },
                                       { "LCR to stereo", Set::createLCR(), Set::stereo(), false },
                                       { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
                                       { "quadraphonic to stereo", Set::quadraphonic(), Set::stereo(), false },
                                       { "quadraphonic to quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
                                       { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
                                   });
        return cases;
    }
}
