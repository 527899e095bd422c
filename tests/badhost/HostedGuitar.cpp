/*
 * Makes a test tone, pushes audio through a plug-in block by block and measures the level of what
 * comes out. The functions share no state, but the plug-in keeps its own from one render to the
 * next, and preparing it is left to the caller.
 */
#include "HostedGuitar.h"

#include <cmath>

namespace brassling::test
{
    // Needs at least one input channel and at least one positive block size; a size of 0 sends an
    // empty block and leaves the position where it was.
    Channels render (juce::AudioPluginInstance& plugin, const Channels& input, int outputChannels,
                     const std::vector<int>& blockSizes)
    {
        const auto inputChannels = static_cast<int> (input.size());
        const auto length = input.front().size();
        const auto largestBlock = *std::max_element (blockSizes.begin(), blockSizes.end());

        // processBlock works in place, so the buffer is wide enough for inputs and outputs alike.
        juce::AudioBuffer<float> buffer (std::max (inputChannels, outputChannels), std::max (largestBlock, 1));
        juce::MidiBuffer midi;
        Channels output (static_cast<std::size_t> (outputChannels), std::vector<float> (length));

        std::size_t position = 0;

        for (std::size_t block = 0; position < length; ++block)
        {
            // The last block is cut to fit: 100 samples with sizes 64 and 13 run as 64, 13, 23.
            const auto size = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSizes[block % blockSizes.size()]), length - position));
            buffer.setSize (buffer.getNumChannels(), size, false, false, true);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < size; ++i)
                    // Output-only channels hold what the host left there.
                    buffer.setSample (channel, i, channel < inputChannels ? input[static_cast<size_t> (channel)][position + static_cast<size_t> (i)] : 0.5f);

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < outputChannels; ++channel)
                for (int i = 0; i < size; ++i)
                    output[static_cast<size_t> (channel)][position + static_cast<size_t> (i)] = buffer.getSample (channel, i);

            position += static_cast<std::size_t> (size);
        }

        return output;
    }

    double rms (const std::vector<float>& channel, std::size_t start, std::size_t end)
    {
        double sum = 0.0;
        for (auto i = start; i < end; ++i)
            sum += static_cast<double> (channel[i]) * channel[i];
        // An empty range gives 0 instead of dividing by zero.
        return end > start ? std::sqrt (sum / static_cast<double> (end - start)) : 0.0;
    }

    std::vector<float> pluck (double hz, double sampleRate, double toneSeconds, double totalSeconds)
    {
        std::vector<float> samples (static_cast<std::size_t> (totalSeconds * sampleRate));
        const auto toneLength = static_cast<std::size_t> (toneSeconds * sampleRate);

        // Samples past the tone keep the zeros they were constructed with.
        for (std::size_t n = 0; n < std::min (toneLength, samples.size()); ++n)
        {
            const auto t = static_cast<double> (n) / sampleRate;
            double sum = 0.0;
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                sum += std::sin (juce::MathConstants<double>::twoPi * hz * harmonic * t) / harmonic;
            // The harmonic weights add up to about 2.72, so peaks stay below 0.82; the decay
            // roughly halves the level each second.
            samples[n] = static_cast<float> (0.3 * sum * std::exp (-0.7 * t));
        }

        return samples;
    }
}
