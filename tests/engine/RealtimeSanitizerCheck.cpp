#include "AutomatedPlayback.h"
#include "ChannelLayouts.h"

#include <juce_events/juce_events.h>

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

    // Thousands of blocks in one layout, with automation between blocks.
    int playAsAHost (int inputs, int outputs)
    {
        BrasslingGuitar processor;
        if (! test_support::setLayout (processor, inputs, outputs))
            return 0;

        return engine_test::playAutomated (
            processor, outputs, 2000,
            [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { processOnTheAudioThread (processor, buffer, midi); },
            [&] { resetOnTheAudioThread (processor); },
            [&] (double sampleRate) { prepareOnTheAudioThread (processor, sampleRate); });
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
