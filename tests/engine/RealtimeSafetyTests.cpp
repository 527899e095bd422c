#include "CallCounting.h"
#include "EngineHost.h"

#include <mutex>

// The audio thread never allocates and never locks. This executable replaces
// the process-wide allocation and lock functions with counting ones, and
// plays the host: it changes parameters between blocks through the
// parameters' host-facing setters, then counts what one processBlock does.

using namespace engine_test;

namespace
{
    const char* const parameterIds[] = { "input", "gate", "brightness", "mix", "level", "ensemble" };

    // A guitar-like line: notes of different pitches and lengths with gaps,
    // the odd bad sample a host might deliver, and long silences.
    float guitarLine (long n, double sampleRate)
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
        return static_cast<float> (0.4 * decay * std::sin (twoPi * hz * static_cast<double> (n) / sampleRate));
    }
}

TEST (RealtimeSafety, CountersSeeAllocationsAndLocksOnTheCountedThread)
{
    // Through volatile pointers, so that the compiler cannot drop the pairs.
    static int* volatile allocated = nullptr;
    static void* volatile raw = nullptr;
    std::mutex mutex;
    call_counting::start();
    allocated = new int (3);
    delete allocated;
    raw = std::malloc (16);
    std::free (raw);
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    juce::CriticalSection section;
    {
        const juce::ScopedLock lock (section);
    }
    const auto counts = call_counting::stop();

    EXPECT_EQ (counts.allocations, 2);
    EXPECT_EQ (counts.frees, 2);
    EXPECT_EQ (counts.locks, 2);
}

TEST (RealtimeSafety, ThousandsOfBlocksWithParameterChangesNeitherAllocateNorLock)
{
    struct Layout
    {
        int inputs, outputs;
        const char* name;
    };

    const int blockSizes[] = { 512, 64, 1, 480, 0, 8192, 333, 128 };
    juce::AudioBuffer<float> storage (2, 8192);
    juce::MidiBuffer midi;
    juce::Random random (20240611);

    for (const auto& layout : { Layout { 1, 1, "mono" }, Layout { 1, 2, "mono to stereo" }, Layout { 2, 2, "stereo" } })
    {
        SCOPED_TRACE (layout.name);
        BrasslingGuitar processor;
        ASSERT_TRUE (setLayout (processor, layout.inputs, layout.outputs));

        double sampleRate = 48000.0;
        call_counting::start();
        processor.prepareToPlay (sampleRate, 512);
        const auto preparing = call_counting::stop();
        EXPECT_EQ (preparing.allocations, 0) << "prepareToPlay";
        EXPECT_EQ (preparing.locks, 0) << "prepareToPlay";

        call_counting::Counts processing;
        long position = 0;
        int blocksWithANote = 0;

        for (int block = 0; block < 2000; ++block)
        {
            // As a host: automation between blocks, on the host's thread.
            for (int change = 0; change < 2; ++change)
            {
                auto* parameter = processor.parameters.getParameter (parameterIds[random.nextInt (6)]);
                parameter->setValueNotifyingHost (random.nextFloat());
            }
            if (block % 200 == 0)
                for (const char* id : { "input", "gate", "mix", "level" })
                    processor.parameters.getParameter (id)->setValueNotifyingHost (processor.parameters.getParameter (id)->getDefaultValue());

            const int numSamples = blockSizes[block % 8];
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    storage.setSample (channel, i, guitarLine (position + i, sampleRate) * (channel == 0 ? 1.0f : 0.5f));
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), layout.outputs, numSamples);

            call_counting::start();
            processor.processBlock (buffer, midi);
            if (block % 500 == 499)
                processor.reset();
            if (block % 1000 == 999)
            {
                sampleRate = sampleRate == 48000.0 ? 44100.0 : 48000.0;
                processor.prepareToPlay (sampleRate, 512);
            }
            const auto counts = call_counting::stop();

            processing.allocations += counts.allocations;
            processing.frees += counts.frees;
            processing.locks += counts.locks;
            position += numSamples;
            blocksWithANote += processor.trackedHz.load() > 0.0f ? 1 : 0;
        }

        EXPECT_EQ (processing.allocations, 0);
        EXPECT_EQ (processing.frees, 0);
        EXPECT_EQ (processing.locks, 0);
        EXPECT_GT (blocksWithANote, 200) << "the engine must have been playing notes";
    }
}
