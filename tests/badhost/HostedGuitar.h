#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The built "Brassling Guitar.vst3" driven as a careless host drives it:
// loaded through the framework's VST3 hosting, then prepared, fed and
// reconfigured in the orders the tests choose.
namespace brassling::test
{
    // Audio as a host keeps it: one vector of samples per channel.
    using Channels = std::vector<std::vector<float>>;

    // Runs `input` (one vector per input channel, all of one length) through
    // the plug-in in blocks of the given sizes, taken in turn, into a buffer
    // laid out as the host's buses are. Returns the output channels.
    Channels render (juce::AudioPluginInstance& plugin, const Channels& input, int outputChannels,
                     const std::vector<int>& blockSizes);

    // Root mean square of one channel over [start, end).
    double rms (const std::vector<float>& channel, std::size_t start, std::size_t end);

    // A plucked-string tone: the first eight harmonics of `hz`, decaying
    // slowly, at the given rate; silence after `toneSeconds`.
    std::vector<float> pluck (double hz, double sampleRate, double toneSeconds, double totalSeconds);
}
