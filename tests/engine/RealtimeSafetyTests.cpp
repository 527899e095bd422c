/*
 * Checks that processBlock, reset and prepareToPlay run without allocating, freeing or locking.
 * The first test makes known calls and expects exact counts, so that the zeros the second test
 * expects carry meaning. The second has playAutomated drive a processor in three channel layouts,
 * through callbacks that each count a single processor call.
 */
#include "AutomatedPlayback.h"
#include "CallCounting.h"
#include "EngineHost.h"

#include <mutex>

// The audio thread never allocates and never locks. This executable replaces
// the process-wide allocation and lock functions with counting ones, and
// plays the host: it changes parameters between blocks through the
// parameters' host-facing setters, then counts what one processBlock does.

using namespace engine_test;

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
    // Constructed while counting is on, so the exact lock count below also requires that
    // constructing it takes no lock.
    juce::CriticalSection section;
    {
        const juce::ScopedLock lock (section);
    }
    const auto counts = call_counting::stop();

    // new and malloc make 2 allocations, delete and free 2 frees, and the two scoped guards 2
    // locks.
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

    for (const auto& layout : { Layout { 1, 1, "mono" }, Layout { 1, 2, "mono to stereo" }, Layout { 2, 2, "stereo" } })
    {
        SCOPED_TRACE (layout.name);
        BrasslingGuitar processor;
        ASSERT_TRUE (setLayout (processor, layout.inputs, layout.outputs));

        call_counting::Counts preparing, processing;
        auto add = [] (call_counting::Counts& total, const call_counting::Counts& counts) {
            total.allocations += counts.allocations;
            total.frees += counts.frees;
            total.locks += counts.locks;
        };

        // Counting starts and stops inside each callback, so whatever the host side allocates
        // between calls stays out of the totals.
        const int blocksWithANote = playAutomated (
            processor, layout.outputs, 2000,
            [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
                call_counting::start();
                processor.processBlock (buffer, midi);
                add (processing, call_counting::stop());
            },
            [&] {
                call_counting::start();
                processor.reset();
                // A reset is held to the same zero as a block, so it shares that total;
                // preparation has its own, which tells the two apart on failure.
                add (processing, call_counting::stop());
            },
            [&] (double sampleRate) {
                call_counting::start();
                processor.prepareToPlay (sampleRate, 512);
                add (preparing, call_counting::stop());
            });

        EXPECT_EQ (processing.allocations, 0);
        EXPECT_EQ (processing.frees, 0);
        EXPECT_EQ (processing.locks, 0);
        EXPECT_EQ (preparing.allocations, 0) << "prepareToPlay";
        EXPECT_EQ (preparing.frees, 0) << "prepareToPlay";
        EXPECT_EQ (preparing.locks, 0) << "prepareToPlay";
        // An idle engine could pass the zero checks without running the voices; at least 201 of
        // the 2000 blocks must carry a note.
        EXPECT_GT (blocksWithANote, 200) << "the engine must have been playing notes";
    }
}
