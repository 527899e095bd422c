#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace brassling::test
{
    // No NaN and no infinity anywhere in the buffer.
    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    // The same for audio kept as one vector of samples per channel.
    inline bool allFinite (const std::vector<std::vector<float>>& channels)
    {
        for (const auto& channel : channels)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;

        return true;
    }
}
