#include "AutomatedPlayback.h"
#include "ChannelLayouts.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Built with -fsanitize=realtime, product included: the plug-in's own
// processBlock, reset and the engine's preparation inside prepareToPlay are
// marked BRASSLING_NONBLOCKING, and every call made while one of them runs is
// checked at run time, however deep; the program stops with a report at the
// first allocation, free, lock or system call. The host's side (building
// buffers, automating parameters) runs outside them.

namespace
{
    // The check must be able to fail. The voice bank's saturation calls the C
    // library's tanhf; this executable's own tanhf takes its place for the
    // plug-in's code, and once armed it allocates, as a careless change to the
    // audio path might. It is otherwise the library's.
    using TanhFunction = float (*) (float);
    TanhFunction libraryTanh = nullptr;
    bool allocateInTanh = false;
}

extern "C" float tanhf (float x)
{
    // Through a volatile pointer, so that the compiler cannot drop the pair.
    static void* volatile allocated = nullptr;

    if (allocateInTanh)
    {
        allocated = std::malloc (16);
        std::free (allocated);
    }

    return libraryTanh (x);
}

namespace
{
    // Thousands of blocks in one layout, with automation between blocks, by
    // an instance made as the given format's wrapper makes it.
    int playAsAHost (int inputs, int outputs, juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        BrasslingGuitar processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        if (! brassling::test::setLayout (processor, inputs, outputs))
            return 0;

        return brassling::test::playAutomated (
            processor, outputs, 2000,
            [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { processor.processBlock (buffer, midi); },
            [&] { processor.reset(); },
            [&] (double sampleRate) { processor.prepareToPlay (sampleRate, 512); });
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    libraryTanh = reinterpret_cast<TanhFunction> (dlsym (RTLD_NEXT, "tanhf"));
    if (libraryTanh == nullptr)
    {
        std::printf ("the C library's tanhf is not found\n");
        return 1;
    }

    if (argc > 1 && std::strcmp (argv[1], "--allocate-in-the-saturation") == 0)
    {
        allocateInTanh = true;
        playAsAHost (1, 2);
        std::printf ("an allocation on the audio path went unnoticed\n");
        return 0;
    }

    for (const auto& layout : brassling::test::acceptedChannelCounts)
    {
        const int blocksWithANote = playAsAHost (layout.inputs, layout.outputs);
        std::printf ("%d in, %d out: 2000 blocks, %d with a note, audio path clean\n", layout.inputs, layout.outputs, blocksWithANote);
        if (blocksWithANote < 200)
        {
            std::printf ("too few notes sounded for the check to mean anything\n");
            return 1;
        }
    }

    // An instance the LV2 wrapper makes, whose wrapper type the processor
    // sees, runs the same clean path.
    std::printf ("as an LV2 instance: 2000 blocks, %d with a note, audio path clean\n",
                 playAsAHost (1, 2, juce::AudioProcessor::wrapperType_LV2));
    return 0;
}
