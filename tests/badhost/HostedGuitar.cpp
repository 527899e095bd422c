#include "HostedGuitar.h"

#include <cmath>

namespace badhost
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::String& error)
    {
       #if JUCE_WINDOWS
        // Windows hosting loads the DLL inside the bundle.
        const auto bundle = juce::File (BRASSLING_VST3_PATH).getChildFile ("Contents/x86_64-win")
                                .getChildFile (juce::File (BRASSLING_VST3_PATH).getFileName());
       #else
        const juce::File bundle (BRASSLING_VST3_PATH);
       #endif
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;

        if (bundle.exists())
            format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            error = "no loadable effect in " + bundle.getFullPathName();
            return {};
        }

        return format.createInstanceFromDescription (*types.getFirst(), 44100.0, 512, error);
    }

    bool setLayout (juce::AudioPluginInstance& plugin, int inputChannels, int outputChannels)
    {
        auto setOf = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (setOf (inputChannels));
        layout.outputBuses.add (setOf (outputChannels));
        return plugin.setBusesLayout (layout);
    }

    Channels render (juce::AudioPluginInstance& plugin, const Channels& input, int outputChannels,
                     const std::vector<int>& blockSizes)
    {
        const auto inputChannels = static_cast<int> (input.size());
        const auto length = input.front().size();
        const auto largestBlock = *std::max_element (blockSizes.begin(), blockSizes.end());

        juce::AudioBuffer<float> buffer (std::max (inputChannels, outputChannels), std::max (largestBlock, 1));
        juce::MidiBuffer midi;
        Channels output ((std::size_t) outputChannels, std::vector<float> (length));

        std::size_t position = 0;

        for (std::size_t block = 0; position < length; ++block)
        {
            const auto size = static_cast<int> (std::min<std::size_t> ((std::size_t) blockSizes[block % blockSizes.size()], length - position));
            buffer.setSize (buffer.getNumChannels(), size, false, false, true);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < size; ++i)
                    // Output-only channels hold what the host left there.
                    buffer.setSample (channel, i, channel < inputChannels ? input[(size_t) channel][position + (size_t) i] : 0.5f);

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < outputChannels; ++channel)
                for (int i = 0; i < size; ++i)
                    output[(size_t) channel][position + (size_t) i] = buffer.getSample (channel, i);

            position += (std::size_t) size;
        }

        return output;
    }

    bool allFinite (const Channels& audio)
    {
        for (const auto& channel : audio)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    double rms (const std::vector<float>& channel, std::size_t start, std::size_t end)
    {
        double sum = 0.0;
        for (auto i = start; i < end; ++i)
            sum += static_cast<double> (channel[i]) * channel[i];
        return end > start ? std::sqrt (sum / static_cast<double> (end - start)) : 0.0;
    }

    std::vector<float> pluck (double hz, double sampleRate, double toneSeconds, double totalSeconds)
    {
        std::vector<float> samples ((std::size_t) (totalSeconds * sampleRate));
        const auto toneLength = (std::size_t) (toneSeconds * sampleRate);

        for (std::size_t n = 0; n < std::min (toneLength, samples.size()); ++n)
        {
            const auto t = static_cast<double> (n) / sampleRate;
            double sum = 0.0;
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                sum += std::sin (juce::MathConstants<double>::twoPi * hz * harmonic * t) / harmonic;
            samples[n] = static_cast<float> (0.3 * sum * std::exp (-0.7 * t));
        }

        return samples;
    }
}
