#pragma once

#include "ChannelLayouts.h"
#include "processor/BrasslingGuitar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Drives the processor the way a host does: a bus layout, prepareToPlay,
// parameter changes through the parameters' host-facing setters, and audio
// blocks processed in place.
namespace brassling::test
{
    constexpr double twoPi = 6.283185307179586;

    // One sample of the guitar channel at sample index n.
    using Signal = std::function<float (long n)>;

    inline Signal sine (double hz, double amplitude, double sampleRate)
    {
        return [=] (long n) { return static_cast<float> (amplitude * std::sin (twoPi * hz * static_cast<double> (n) / sampleRate)); };
    }

    inline Signal silence()
    {
        return [] (long) { return 0.0f; };
    }

    // The plain value of a parameter, set as a host or the editor sets it.
    inline void setParameter (BrasslingGuitar& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    using brassling::test::setLayout;

    // The number of getNextValue steps a smoother takes for a new target:
    // its configured ramp length.
    template <typename FloatType>
    int rampSteps (juce::SmoothedValue<FloatType> smoother)
    {
        smoother.setTargetValue (smoother.getTargetValue() + FloatType (1));
        int steps = 0;
        while (smoother.isSmoothing() && steps < 1000000)
        {
            smoother.getNextValue();
            ++steps;
        }
        return steps;
    }

    // A prepared processor with its own buffers, fed block by block.
    class HostedEngine
    {
    public:
        HostedEngine (double rate, int inputChannels = 2, int outputChannels = 2, int maximumBlock = 512)
            : sampleRate (rate), inputs (inputChannels), outputs (outputChannels)
        {
            EXPECT_TRUE (setLayout (processor, inputChannels, outputChannels));
            processor.prepareToPlay (sampleRate, maximumBlock);
        }

        // Processes `numSamples` samples in blocks of `blockSize`; channel 0
        // carries `guitar`, channel 1 (when the buffer has two channels)
        // carries `secondChannel`. After each block `afterBlock` sees the
        // processed block and the index of its first sample. Returns the output.
        juce::AudioBuffer<float> run (long numSamples, int blockSize, const Signal& guitar,
                                      const std::function<void (const juce::AudioBuffer<float>&, long)>& afterBlock = {},
                                      const Signal& secondChannel = {})
        {
            const int channels = std::max (inputs, outputs);
            juce::AudioBuffer<float> output (channels, static_cast<int> (numSamples));
            juce::AudioBuffer<float> block (channels, blockSize);

            for (long start = 0; start < numSamples; start += blockSize)
            {
                const int length = static_cast<int> (std::min<long> (blockSize, numSamples - start));
                block.setSize (channels, length, false, false, true);

                for (int i = 0; i < length; ++i)
                {
                    const long n = samplesSoFar + start + i;
                    block.setSample (0, i, guitar (n));
                    if (channels > 1)
                        block.setSample (1, i, secondChannel ? secondChannel (n) : guitar (n));
                }

                processor.processBlock (block, midi);

                for (int channel = 0; channel < channels; ++channel)
                    output.copyFrom (channel, static_cast<int> (start), block, channel, 0, length);

                if (afterBlock)
                    afterBlock (block, samplesSoFar + start);
            }

            samplesSoFar += numSamples;
            return output;
        }

        // Runs one sample at a time so that the engine's state can be read
        // after every sample.
        void runEachSample (long numSamples, const Signal& guitar, const std::function<void (long)>& afterSample)
        {
            run (numSamples, 1, guitar, [&] (const juce::AudioBuffer<float>&, long n) { afterSample (n); });
        }

        void set (const char* id, float plainValue) { setParameter (processor, id, plainValue); }

        // Prepares again, as a host does after changing settings.
        void prepare()
        {
            processor.prepareToPlay (sampleRate, 512);
            samplesSoFar = 0;
        }

        float trackedHz() const { return processor.trackedHz.load(); }

        BrasslingGuitar processor;
        juce::MidiBuffer midi;
        const double sampleRate;
        const int inputs;
        const int outputs;
        long samplesSoFar = 0;
    };

    // The ring empty and the counters, filter and result back at 0.
    inline void expectTrackerCleared (const PitchTracker& tracker)
    {
        for (float sample : tracker.ring)
            ASSERT_EQ (sample, 0.0f);
        EXPECT_EQ (tracker.writePos, 0u);
        EXPECT_EQ (tracker.filled, 0);
        EXPECT_EQ (tracker.decimationCount, 0);
        EXPECT_EQ (tracker.hopCount, 0);
        EXPECT_EQ (tracker.preFilterState1, 0.0f);
        EXPECT_EQ (tracker.preFilterState2, 0.0f);
        EXPECT_EQ (tracker.detectedHz, 0.0);
    }

    inline double centsBetween (double hz, double referenceHz)
    {
        return 1200.0 * std::log2 (hz / referenceHz);
    }
}
