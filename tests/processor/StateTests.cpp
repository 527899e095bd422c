/*
 * Drives saving and restoring of a BrasslingGuitar from outside, as blocks of bytes. The helpers
 * save to a block, restore from one and take all six parameter values as one Values snapshot,
 * which is compared with a snapshot taken earlier or built from the shared tables. Input states
 * are XML texts wrapped by stateEnvelopeOf(), whose optional second argument replaces the length
 * field. Where a test must tell a reset from a restore that did nothing, it calls setNonDefaults()
 * first.
 */
#include "StateEnvelope.h"
#include "StateTexts.h"
#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace parameterIds = brassling::parameterIds;

// Saved state: the bytes a host stores, what restoring them does, and what
// damaged or foreign data does (nothing).

namespace
{
    // This order is shared by index with Values, expectedParameters, offDefaultValues and the list
    // in setNonDefaults(); changing it in one place means changing it in the others.
    const auto& allParameterIds = parameterIds::all;

    juce::MemoryBlock savedState (BrasslingGuitar& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    using brassling::test::offDefaultChildren;
    using brassling::test::stateEnvelopeOf;
    using brassling::test::stateText;
    using brassling::test::stateTextOf;

    // A whole state with every parameter off its default, input as given.
    juce::String stateWithInput (const juce::String& inputValue)
    {
        // The input value stays text, so a state can hold numbers the parameter itself could not,
        // such as "99" or "1.2349".
        return stateText (brassling::test::offDefaultChildrenWith (parameterIds::input, inputValue));
    }

    struct Values
    {
        float v[6];

        // Compares bits, not numbers: 0.0f and -0.0f count as different, and a NaN equals the same
        // NaN. An array of floats has no padding that could upset this.
        bool operator== (const Values& other) const { return std::memcmp (v, other.v, sizeof (v)) == 0; }
    };

    // GoogleTest finds this function by argument type and uses it in failure messages; otherwise
    // it would print the raw bytes.
    void PrintTo (const Values& values, std::ostream* os)
    {
        for (auto value : values.v)
            *os << value << ' ';
    }

    // What a state of offDefaultChildren() gives, with input as given.
    Values offDefaultsWithInput (float input)
    {
        Values values {};
        for (int i = 0; i < 6; ++i)
            values.v[i] = brassling::test::offDefaultValues[i].value;
        // Index 0 is the input parameter, so this replaces its table value and leaves the other
        // five.
        values.v[0] = input;
        return values;
    }

    Values defaults()
    {
        Values values {};
        for (int i = 0; i < 6; ++i)
            values.v[i] = brassling::test::expectedParameters[i].defaultValue;
        return values;
    }

    Values valuesOf (BrasslingGuitar& processor)
    {
        Values values {};
        for (int i = 0; i < 6; ++i)
            values.v[i] = processor.parameters.getRawParameterValue (allParameterIds[i])->load();
        return values;
    }

    // Moves every parameter away from its default, as a user would.
    void setNonDefaults (BrasslingGuitar& processor)
    {
        // Positions on the host's 0..1 scale, not plain values: 0.9 on the input range -12..30
        // gives 25.8. Tests therefore compare with a snapshot taken afterwards, not with these
        // numbers.
        const float normalised[] = { 0.9f, 0.1f, 0.33f, 0.27f, 0.05f, 1.0f };
        for (int i = 0; i < 6; ++i)
            processor.parameters.getParameter (allParameterIds[i])->setValueNotifyingHost (normalised[i]);
    }

    void restore (BrasslingGuitar& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
}

TEST (SavedState, IsOneLineOfXmlInTheFrameworksEnvelope)
{
    BrasslingGuitar processor;
    const auto block = savedState (processor);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    // Nine bytes are the envelope alone: four of magic number, four of length and a closing zero.
    // Stopping here keeps the indexing below in bounds and the unsigned size - 9 from wrapping
    // round.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text without header or closing zero, so a block of 500 bytes must hold
    // 491 here.
    EXPECT_EQ (brassling::test::envelopeWordAt (block.getData(), 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = stateTextOf (block);
    EXPECT_TRUE (text.startsWith (brassling::test::stateDeclaration + " <BrasslingGuitar>")) << text;
    EXPECT_TRUE (text.endsWith ("</BrasslingGuitar>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 6);

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (allParameterIds[i]);
        // Looked up by ID, so the order of the children is not fixed by this test. With the count
        // of six above, finding all six IDs also rules out extras and duplicates.
        const auto* child = xml->getChildByAttribute ("id", allParameterIds[i]);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        // Attributes are read by index, so this does fix their order: id first, then value.
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        // No tolerance: the digits written must read back as exactly the default.
        EXPECT_EQ (child->getDoubleAttribute ("value"), brassling::test::expectedParameters[i].defaultValue);
    }
}

TEST (SavedState, RoundTripRestoresEveryValueBitForBit)
{
    BrasslingGuitar original;
    setNonDefaults (original);
    const auto before = valuesOf (original);

    BrasslingGuitar restored;
    // The restored processor starts at its defaults, so it can match the original only if the
    // state was really applied.
    restore (restored, savedState (original));

    EXPECT_EQ (valuesOf (restored), before);
    // Saving the restored processor must give the same bytes, so values and text do not drift over
    // repeated saving and loading.
    EXPECT_EQ (savedState (restored), savedState (original));
}

TEST (SavedState, SavingChangesNothing)
{
    BrasslingGuitar processor;
    setNonDefaults (processor);
    const auto before = valuesOf (processor);
    // The block is dropped on purpose; the call is made only to see whether it disturbs the
    // values.
    savedState (processor);
    EXPECT_EQ (valuesOf (processor), before);
}

TEST (SavedState, DamagedOrForeignDataChangesNothing)
{
    const auto valid = stateText (offDefaultChildren());

    struct IgnoredCase
    {
        const char* description;
        juce::MemoryBlock bytes;
    };

    juce::MemoryBlock noMagic = stateEnvelopeOf (valid);
    // Spoils a single byte and leaves length and text intact, so the magic number is the only
    // reason to refuse this block.
    static_cast<char*> (noMagic.getData())[0] = 'X';

    // The rows go from the outside in: block size, magic number, length field, text, root name.
    // The row of eight bytes copies a header with no text behind it.
    const IgnoredCase cases[] = {
        { "empty block", juce::MemoryBlock() },
        { "only the eight header bytes", juce::MemoryBlock (stateEnvelopeOf (valid).getData(), 8) },
        { "no magic number", noMagic },
        { "plain XML without the envelope", juce::MemoryBlock (valid.toRawUTF8(), valid.getNumBytesAsUTF8()) },
        { "length field zero", stateEnvelopeOf (valid, 0) },
        { "length field negative", stateEnvelopeOf (valid, -5) },
        { "text that is not well-formed XML", stateEnvelopeOf ("<?xml version=\"1.0\"?> <BrasslingGuitar><PARAM id=\"input\"") },
        { "text that is not XML at all", stateEnvelopeOf ("hello") },
        { "root of another plug-in", stateEnvelopeOf (stateText (offDefaultChildren(), "OtherPlugin")) },
        { "root whose name only starts right", stateEnvelopeOf (stateText (offDefaultChildren(), "BrasslingGuitarX")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BrasslingGuitar processor;
        setNonDefaults (processor);
        const auto before = valuesOf (processor);
        // The saved bytes are compared as well as the values, because a restore could change what
        // is kept in the state without moving a parameter, as an unknown child does.
        const auto stateBefore = savedState (processor);

        restore (processor, c.bytes);

        EXPECT_EQ (valuesOf (processor), before);
        EXPECT_EQ (savedState (processor), stateBefore);
    }
}

TEST (SavedState, ReadableDataIsAppliedAsTheFailureTableSays)
{
    struct AppliedCase
    {
        const char* description;
        juce::MemoryBlock bytes;
        Values expected;
    };

    // Supplies the ends that out-of-range input must land on: "99" goes to the maximum, 30, and
    // "-1e6" to the minimum, -12.
    const auto& input = brassling::test::expectedParameter (parameterIds::input);
    const auto fromAllParams = offDefaultsWithInput (brassling::test::offDefaultValueOf (parameterIds::input));
    const auto valid = stateText (offDefaultChildren());

    // Rows laid out by hand, one case to a line or two.
    // clang-format off
    const AppliedCase cases[] = {
        { "a whole state", stateEnvelopeOf (valid), fromAllParams },
        { "length field larger than the data", stateEnvelopeOf (valid, 100000), fromAllParams },
        { "root name in other letter case", stateEnvelopeOf (stateText (offDefaultChildren(), "brasslingGUITAR")), fromAllParams },
        { "value above the range is clamped", stateEnvelopeOf (stateWithInput ("99")), offDefaultsWithInput (input.maximum) },
        { "value below the range is clamped", stateEnvelopeOf (stateWithInput ("-1e6")), offDefaultsWithInput (input.minimum) },
        { "value between steps lands on the nearer one", stateEnvelopeOf (stateWithInput ("1.2349")), offDefaultsWithInput (1.23f) },
        { "no children at all: every parameter to its default", stateEnvelopeOf (stateText ("")), defaults() },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BrasslingGuitar processor;
        // Moves everything off the defaults first; otherwise the row without children, which
        // expects the defaults, would pass even if nothing were restored.
        setNonDefaults (processor);
        restore (processor, c.bytes);

        const auto values = valuesOf (processor);
        // Compared one by one so that a failure names its parameter. The tolerance absorbs float
        // rounding yet is far below a 0.01 step, so 1.2349 must land on 1.23 and not 1.24.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (values.v[i], c.expected.v[i], 1e-5f) << allParameterIds[i];
    }
}

TEST (SavedState, AMissingParameterGoesToItsDefaultAndIsSavedAgain)
{
    const auto withoutLevel = brassling::test::offDefaultChildrenWithout (parameterIds::level);

    BrasslingGuitar processor;
    // Puts level off its default, so finding the default afterwards shows that the restore reset
    // it and did not just leave it alone.
    setNonDefaults (processor);
    restore (processor, stateEnvelopeOf (stateText (withoutLevel)));

    const auto levelDefault = brassling::test::expectedParameter (parameterIds::level).defaultValue;
    EXPECT_EQ (processor.parameters.getRawParameterValue (parameterIds::level)->load(), levelDefault);
    // A parameter that is present must still take its saved value, so one gap does not send the
    // whole state to defaults.
    EXPECT_EQ (processor.parameters.getRawParameterValue (parameterIds::mix)->load(), brassling::test::offDefaultValueOf (parameterIds::mix));

    const auto xml = juce::parseXML (stateTextOf (savedState (processor)));
    ASSERT_NE (xml, nullptr);
    // The restored text had no level element, so finding one here shows that saving writes it
    // again.
    const auto* level = xml->getChildByAttribute ("id", parameterIds::level);
    ASSERT_NE (level, nullptr);
    EXPECT_EQ (level->getDoubleAttribute ("value"), levelDefault);
}

TEST (SavedState, ChildrenThatNameNoParameterAreKeptWithoutEffect)
{
    // Two kinds of stranger: a PARAM element with an unknown ID, and an element with another tag
    // name.
    const auto withExtras = offDefaultChildren() + brassling::test::paramElement ("sparkle", "3.0") + "<NOTES text=\"keep me\"/>";

    BrasslingGuitar processor;
    restore (processor, stateEnvelopeOf (stateText (withExtras)));

    EXPECT_EQ (processor.parameters.getRawParameterValue (parameterIds::input)->load(), brassling::test::offDefaultValueOf (parameterIds::input));

    const auto xml = juce::parseXML (stateTextOf (savedState (processor)));
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "sparkle"), nullptr);
    EXPECT_NE (xml->getChildByName ("NOTES"), nullptr);
    // Six parameters plus the two strangers: neither lost nor doubled by a restore and a save.
    EXPECT_EQ (xml->getNumChildElements(), 8);
}
