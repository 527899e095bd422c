/*
 * Checks what the processor tells a host before any audio runs: which channel layouts it takes,
 * its buses, its fixed properties, its single program and its editor. Each test builds its own
 * BrasslingGuitar directly, without loading the built module, so no state passes between tests.
 * The layout test extends a shared table of speaker cases, and the others compare single answers
 * or the state before and after a call.
 */
#include "ChannelLayouts.h"
#include "processor/BrasslingGuitar.h"

#include <gtest/gtest.h>

// The plug-in's contract with a host: buses, accepted layouts and its fixed answers.

namespace
{
    using Set = juce::AudioChannelSet;
    using brassling::test::layoutOf;
}

TEST (HostContract, AcceptsMonoOrStereoInWithTheSameOrStereoOut)
{
    // Beyond what a host can ask through a speaker arrangement: a disabled
    // side and a discrete pair, which only a direct caller can pass.
    auto cases = brassling::test::speakerLayoutCases();
    // A discrete pair has two channels, just as stereo does, but is a different channel set. These
    // rows therefore fail an implementation that only counts channels. The disabled rows catch one
    // that only compares input with output, since disabled to disabled would match.
    cases.insert (cases.end(), {
                                   { "disabled to mono", Set::disabled(), Set::mono(), false },
                                   { "disabled to stereo", Set::disabled(), Set::stereo(), false },
                                   { "disabled to disabled", Set::disabled(), Set::disabled(), false },
                                   { "mono to disabled", Set::mono(), Set::disabled(), false },
                                   { "stereo to disabled", Set::stereo(), Set::disabled(), false },
                                   { "discrete pair to stereo", Set::discreteChannels (2), Set::stereo(), false },
                                   { "stereo to discrete pair", Set::stereo(), Set::discreteChannels (2), false },
                                   { "discrete pair to discrete pair", Set::discreteChannels (2), Set::discreteChannels (2), false },
                               });

    // One processor serves all the cases, because the check only asks about a layout and doesn't
    // apply it.
    BrasslingGuitar processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted);
    }
}

TEST (HostContract, HasOneGuitarInputAndOneOutputBusBothStereoByDefault)
{
    BrasslingGuitar processor;

    // The counts are asserted, not just expected, because getBus gives null for a missing bus and
    // the lines below dereference it.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Guitar");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());

    // The bus count is fixed: no host may add or remove one.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (HostContract, GivesTheFixedAnswers)
{
    BrasslingGuitar processor;

    EXPECT_EQ (processor.getName(), "Brassling Guitar");
    // Exact comparison is fine here, as 0.5 has an exact binary form.
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.5);
    // Read on a processor that was never prepared, so this covers the latency reported at
    // construction.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_TRUE (processor.hasEditor());
}

TEST (HostContract, HasOneUnnamedProgramThatProgramCallsCannotChange)
{
    BrasslingGuitar processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    // Index 7 lies beyond the only program and must still give an empty name.
    EXPECT_EQ (processor.getProgramName (7), "");

    juce::MemoryBlock before;
    // The state is saved before and after the calls, so a change the program getters don't show
    // would still be caught.
    processor.getStateInformation (before);

    // Tries both an index out of range and a rename of the program that does exist.
    processor.setCurrentProgram (7);
    processor.changeProgramName (0, "Renamed");

    juce::MemoryBlock after;
    processor.getStateInformation (after);

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    // Compares size and content, so the saved state must match byte for byte.
    EXPECT_EQ (before, after);
}

TEST (HostContract, CreatesAFreshEditorEachTimeTheWindowOpens)
{
    BrasslingGuitar processor;

    // createEditor hands ownership to the caller, so the unique_ptr has to delete the editor. It
    // is declared after the processor and therefore destroyed before it, which matters because the
    // editor holds a reference to the processor.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (&first->processor, &processor);
    // Closes the first window before the second opens, as a host does when the user reopens it.
    first.reset();

    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    // The two addresses are not compared, since the allocator may reuse the freed one for the new
    // editor.
    EXPECT_NE (second, nullptr);
}
