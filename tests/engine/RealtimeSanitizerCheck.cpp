#include "processor/BrasslingGuitar.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Built with -fsanitize=realtime: every call made inside a function marked
// [[clang::nonblocking]] is checked at run time, however deep, and the
// program stops with a report at the first allocation, free, lock or system
// call. The host's side (building buffers, automating parameters) runs
// outside; processBlock, reset and prepareToPlay run inside.

namespace
{
    void processOnTheAudioThread (BrasslingGuitar& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) [[clang::nonblocking]]
    {
        processor.processBlock (buffer, midi);
    }

    void resetOnTheAudioThread (BrasslingGuitar& processor) [[clang::nonblocking]]
    {
        processor.reset();
    }

    void prepareOnTheAudioThread (BrasslingGuitar& processor, double sampleRate) [[clang::nonblocking]]
    {
        processor.prepareToPlay (sampleRate, 512);
    }

    // Proves that the check is live: this must stop the program.
    void allocateOnTheAudioThread() [[clang::nonblocking]]
    {
        static int* volatile allocated = nullptr;
        allocated = new int (1);
        delete allocated;
    }

    bool setLayout (BrasslingGuitar& processor, int inputs, int outputs)
    {
        auto setOf = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (setOf (inputs));
        layout.outputBuses.add (setOf (outputs));
        return processor.setBusesLayout (layout);
    }

    float guitarLine (long n, double sampleRate)
    {
        const long noteLength = static_cast<long> (sampleRate * 0.23);
        const long note = n / noteLength;
        if (note % 7 == 6)
            return 0.0f;
        if (n % 100003 == 0)
            return std::nanf ("");
        const double hz = 82.41 * std::pow (2.0, static_cast<double> ((note * 5) % 29) / 12.0);
        return static_cast<float> (0.4 * std::sin (6.283185307179586 * hz * static_cast<double> (n) / sampleRate));
    }

    // Thousands of blocks in one layout, with automation between blocks.
    int playAsAHost (int inputs, int outputs)
    {
        BrasslingGuitar processor;
        if (! setLayout (processor, inputs, outputs))
            return 0;

        const char* const ids[] = { "input", "gate", "brightness", "mix", "level", "ensemble" };
        const int blockSizes[] = { 512, 64, 1, 480, 0, 8192, 333, 128 };
        juce::AudioBuffer<float> storage (2, 8192);
        juce::MidiBuffer midi;
        juce::Random random (7);
        double sampleRate = 48000.0;
        long position = 0;
        int blocksWithANote = 0;

        prepareOnTheAudioThread (processor, sampleRate);

        for (int block = 0; block < 2000; ++block)
        {
            auto* parameter = processor.parameters.getParameter (ids[random.nextInt (6)]);
            parameter->setValueNotifyingHost (random.nextFloat());
            if (block % 200 == 0)
                for (const char* id : { "input", "gate", "mix", "level" })
                    processor.parameters.getParameter (id)->setValueNotifyingHost (processor.parameters.getParameter (id)->getDefaultValue());

            const int numSamples = blockSizes[block % 8];
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    storage.setSample (channel, i, guitarLine (position + i, sampleRate));
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), outputs, numSamples);

            processOnTheAudioThread (processor, buffer, midi);

            if (block % 500 == 499)
                resetOnTheAudioThread (processor);
            if (block % 1000 == 999)
            {
                sampleRate = sampleRate == 48000.0 ? 44100.0 : 48000.0;
                prepareOnTheAudioThread (processor, sampleRate);
            }

            position += numSamples;
            blocksWithANote += processor.trackedHz.load() > 0.0f ? 1 : 0;
        }

        return blocksWithANote;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc > 1 && std::strcmp (argv[1], "--allocate-on-audio-path") == 0)
    {
        allocateOnTheAudioThread();
        std::printf ("an allocation on the audio path went unnoticed\n");
        return 0;
    }

    const int layouts[3][2] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    for (const auto& layout : layouts)
    {
        const int blocksWithANote = playAsAHost (layout[0], layout[1]);
        std::printf ("%d in, %d out: 2000 blocks, %d with a note, audio path clean\n", layout[0], layout[1], blocksWithANote);
        if (blocksWithANote < 200)
        {
            std::printf ("too few notes sounded for the check to mean anything\n");
            return 1;
        }
    }
    return 0;
}
