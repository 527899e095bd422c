#include "StateEnvelope.h"
#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ParameterIds = brassling::ParameterIds;

// Saved state: the bytes a host stores, what restoring them does, and what
// damaged or foreign data does (nothing).

namespace
{
    const auto& parameterIds = ParameterIds::all;

    juce::MemoryBlock savedState (BrasslingGuitar& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                       static_cast<int> (block.getSize()) - 9);
    }

    std::uint32_t readUint32 (const juce::MemoryBlock& block, size_t offset)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData()) + offset;
        return std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8) | (std::uint32_t (bytes[2]) << 16) | (std::uint32_t (bytes[3]) << 24);
    }

    // The envelope around an arbitrary text, with any length field.
    juce::String stateXml (const juce::String& rootName, const juce::String& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootName + ">" + children + "</" + rootName + ">";
    }

    juce::String param (const char* id, const juce::String& value)
    {
        return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
    }

    juce::String allParams (const juce::String& inputValue = "1.0")
    {
        return param (ParameterIds::input, inputValue) + param (ParameterIds::gate, "-30.0") + param (ParameterIds::brightness, "0.25")
               + param (ParameterIds::mix, "40.0") + param (ParameterIds::level, "-20.0") + param (ParameterIds::ensemble, "1.0");
    }

    struct Values
    {
        float v[6];

        bool operator== (const Values& other) const { return std::memcmp (v, other.v, sizeof (v)) == 0; }
    };

    void PrintTo (const Values& values, std::ostream* os)
    {
        for (auto value : values.v)
            *os << value << ' ';
    }

    Values valuesOf (BrasslingGuitar& processor)
    {
        Values values {};
        for (int i = 0; i < 6; ++i)
            values.v[i] = processor.parameters.getRawParameterValue (parameterIds[i])->load();
        return values;
    }

    // Moves every parameter away from its default, as a user would.
    void setNonDefaults (BrasslingGuitar& processor)
    {
        const float normalised[] = { 0.9f, 0.1f, 0.33f, 0.27f, 0.05f, 1.0f };
        for (int i = 0; i < 6; ++i)
            processor.parameters.getParameter (parameterIds[i])->setValueNotifyingHost (normalised[i]);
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

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (readUint32 (block, 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <BrasslingGuitar>")) << text;
    EXPECT_TRUE (text.endsWith ("</BrasslingGuitar>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 6);

    const double defaults[] = { 6.0, -55.0, static_cast<double> (0.65f), 100.0, -6.0, 0.0 };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        const auto* child = xml->getChildByAttribute ("id", parameterIds[i]);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getDoubleAttribute ("value"), defaults[i]);
    }
}

TEST (SavedState, RoundTripRestoresEveryValueBitForBit)
{
    BrasslingGuitar original;
    setNonDefaults (original);
    const auto before = valuesOf (original);

    BrasslingGuitar restored;
    restore (restored, savedState (original));

    EXPECT_EQ (valuesOf (restored), before);
    EXPECT_EQ (savedState (restored), savedState (original));
}

TEST (SavedState, SavingChangesNothing)
{
    BrasslingGuitar processor;
    setNonDefaults (processor);
    const auto before = valuesOf (processor);
    savedState (processor);
    EXPECT_EQ (valuesOf (processor), before);
}

TEST (SavedState, DamagedOrForeignDataChangesNothing)
{
    const auto valid = stateXml ("BrasslingGuitar", allParams());

    struct IgnoredCase
    {
        const char* description;
        juce::MemoryBlock bytes;
    };

    juce::MemoryBlock noMagic = test_support::stateEnvelopeOf (valid);
    static_cast<char*> (noMagic.getData())[0] = 'X';

    const IgnoredCase cases[] = {
        { "empty block", juce::MemoryBlock() },
        { "only the eight header bytes", juce::MemoryBlock (test_support::stateEnvelopeOf (valid).getData(), 8) },
        { "no magic number", noMagic },
        { "plain XML without the envelope", juce::MemoryBlock (valid.toRawUTF8(), valid.getNumBytesAsUTF8()) },
        { "length field zero", test_support::stateEnvelopeOf (valid, 0) },
        { "length field negative", test_support::stateEnvelopeOf (valid, -5) },
        { "text that is not well-formed XML", test_support::stateEnvelopeOf ("<?xml version=\"1.0\"?> <BrasslingGuitar><PARAM id=\"input\"") },
        { "text that is not XML at all", test_support::stateEnvelopeOf ("hello") },
        { "root of another plug-in", test_support::stateEnvelopeOf (stateXml ("OtherPlugin", allParams())) },
        { "root whose name only starts right", test_support::stateEnvelopeOf (stateXml ("BrasslingGuitarX", allParams())) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BrasslingGuitar processor;
        setNonDefaults (processor);
        const auto before = valuesOf (processor);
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

    const Values fromAllParams { { 1.0f, -30.0f, 0.25f, 40.0f, -20.0f, 1.0f } };
    const auto valid = stateXml ("BrasslingGuitar", allParams());

    // Rows laid out by hand, one case to a line or two.
    // clang-format off
    const AppliedCase cases[] = {
        { "a whole state", test_support::stateEnvelopeOf (valid), fromAllParams },
        { "length field larger than the data", test_support::stateEnvelopeOf (valid, 100000), fromAllParams },
        { "root name in other letter case", test_support::stateEnvelopeOf (stateXml ("brasslingGUITAR", allParams())), fromAllParams },
        { "value above the range is clamped", test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", allParams ("99"))),
          { { 30.0f, -30.0f, 0.25f, 40.0f, -20.0f, 1.0f } } },
        { "value below the range is clamped", test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", allParams ("-1e6"))),
          { { -12.0f, -30.0f, 0.25f, 40.0f, -20.0f, 1.0f } } },
        { "value between steps lands on the nearer one", test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", allParams ("1.2349"))),
          { { 1.23f, -30.0f, 0.25f, 40.0f, -20.0f, 1.0f } } },
        { "no children at all: every parameter to its default", test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", "")),
          { { 6.0f, -55.0f, 0.65f, 100.0f, -6.0f, 0.0f } } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BrasslingGuitar processor;
        setNonDefaults (processor);
        restore (processor, c.bytes);

        const auto values = valuesOf (processor);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (values.v[i], c.expected.v[i], 1e-5f) << parameterIds[i];
    }
}

TEST (SavedState, AMissingParameterGoesToItsDefaultAndIsSavedAgain)
{
    const auto withoutLevel = param (ParameterIds::input, "1.0") + param (ParameterIds::gate, "-30.0") + param (ParameterIds::brightness, "0.25")
                              + param (ParameterIds::mix, "40.0") + param (ParameterIds::ensemble, "1.0");

    BrasslingGuitar processor;
    setNonDefaults (processor);
    restore (processor, test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", withoutLevel)));

    EXPECT_EQ (processor.parameters.getRawParameterValue (ParameterIds::level)->load(), -6.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue (ParameterIds::mix)->load(), 40.0f);

    const auto xml = juce::parseXML (xmlTextOf (savedState (processor)));
    ASSERT_NE (xml, nullptr);
    const auto* level = xml->getChildByAttribute ("id", ParameterIds::level);
    ASSERT_NE (level, nullptr);
    EXPECT_EQ (level->getDoubleAttribute ("value"), -6.0);
}

TEST (SavedState, ChildrenThatNameNoParameterAreKeptWithoutEffect)
{
    const auto withExtras = allParams() + param ("sparkle", "3.0") + "<NOTES text=\"keep me\"/>";

    BrasslingGuitar processor;
    restore (processor, test_support::stateEnvelopeOf (stateXml ("BrasslingGuitar", withExtras)));

    EXPECT_EQ (processor.parameters.getRawParameterValue (ParameterIds::input)->load(), 1.0f);

    const auto xml = juce::parseXML (xmlTextOf (savedState (processor)));
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "sparkle"), nullptr);
    EXPECT_NE (xml->getChildByName ("NOTES"), nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 8);
}
