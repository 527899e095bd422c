#pragma once

#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <limits>

// A host session for the real-time checks: a guitar-like line in blocks of
// varied size (0 to 8192 samples), automation of random parameters between
// blocks, and now and then a reset or a prepare at another rate. The caller
// passes the three audio-thread calls so that it can watch them.
namespace brassling::test
{
    // Notes of different pitches and lengths with gaps, the odd NaN a host
    // might deliver, and longer silences.
    inline float guitarLine (long n, double sampleRate)
    {
        const long noteLength = static_cast<long> (sampleRate * 0.23);
        const long note = n / noteLength;
        const long within = n % noteLength;
        if (note % 7 == 6 || within > noteLength * 9 / 10)
            return 0.0f;
        if (n % 100003 == 0)
            return std::numeric_limits<float>::quiet_NaN();
        const double hz = 82.41 * std::pow (2.0, static_cast<double> ((note * 5) % 29) / 12.0);
        const double decay = std::exp (-3.0 * static_cast<double> (within) / static_cast<double> (noteLength));
        return static_cast<float> (0.4 * decay * std::sin (6.283185307179586 * hz * static_cast<double> (n) / sampleRate));
    }

    // Plays `numBlocks` blocks through a processor whose layout is set, and
    // returns how many blocks ended with a note sounding.
    template <typename Process, typename Reset, typename Prepare>
    int playAutomated (BrasslingGuitar& processor, int outputChannels, int numBlocks,
                       Process&& process, Reset&& reset, Prepare&& prepare)
    {
        const int blockSizes[] = { 512, 64, 1, 480, 0, 8192, 333, 128 };
        juce::AudioBuffer<float> storage (2, 8192);
        juce::MidiBuffer midi;
        juce::Random random (20240611);
        double sampleRate = 48000.0;
        long position = 0;
        int blocksWithANote = 0;

        prepare (sampleRate);

        for (int block = 0; block < numBlocks; ++block)
        {
            // Automation between blocks, on the host's thread.
            for (int change = 0; change < 2; ++change)
                processor.getParameters()[random.nextInt (processor.getParameters().size())]->setValueNotifyingHost (random.nextFloat());
            if (block % 200 == 0)
                for (const char* id : { brassling::parameterIds::input, brassling::parameterIds::gate, brassling::parameterIds::mix, brassling::parameterIds::level })
                    processor.parameters.getParameter (id)->setValueNotifyingHost (processor.parameters.getParameter (id)->getDefaultValue());

            const int numSamples = blockSizes[block % 8];
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    storage.setSample (channel, i, guitarLine (position + i, sampleRate) * (channel == 0 ? 1.0f : 0.5f));
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), outputChannels, numSamples);

            process (buffer, midi);

            if (block % 500 == 499)
                reset();
            if (block % 1000 == 999)
            {
                sampleRate = sampleRate == 48000.0 ? 44100.0 : 48000.0;
                prepare (sampleRate);
            }

            position += numSamples;
            blocksWithANote += processor.trackedHz.load() > 0.0f ? 1 : 0;
        }

        return blocksWithANote;
    }
}
