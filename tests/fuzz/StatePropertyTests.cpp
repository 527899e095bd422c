#include "AudioChecks.h"
#include "StateEnvelope.h"
#include "StateTexts.h"
#include "StateProperties.h"
#include "StateTextProperties.h"

#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace parameterIds = brassling::parameterIds;

// Saved state against hostile bytes: the fuzzer's seed corpus replayed through
// the same checks the fuzzer makes, and the values a damaged project can hold
// in place of a number.

namespace
{
    // A whole state with every parameter given, the one under test set to
    // `value` as written in the XML.
    juce::MemoryBlock stateWith (const juce::String& id, const juce::String& value)
    {
        return brassling::test::stateEnvelopeOf (brassling::test::stateText (brassling::test::offDefaultChildrenWith (id, value)));
    }

    void restore (BrasslingGuitar& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Half a second of a loud 220 Hz tone, enough for a note to sound.
    bool outputStaysFinite (BrasslingGuitar& processor)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        for (int block = 0; block < 94; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = static_cast<float> (0.5 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);

            if (! brassling::test::allFinite (buffer))
                return false;
        }

        return true;
    }
}

TEST (StateCorpus, EverySeedKeepsTheStateAndTextReaderProperties)
{
    const juce::File corpus (BRASSLING_STATE_CORPUS);
    auto seeds = corpus.findChildFiles (juce::File::findFiles, false);
    // In name order. Not the framework's sort: it is a stable sort, which
    // libstdc++ 12 builds on a function clang 20 and later warn is deprecated.
    std::sort (seeds.begin(), seeds.end());
    ASSERT_GT (seeds.size(), 20);

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        EXPECT_EQ (brassling::test::checkRestoreOf (data, bytes.getSize()), "");
        EXPECT_EQ (brassling::test::checkTextReadOf (data, bytes.getSize()), "");
    }
}

// A "value" that reads as not-a-number counts as no value: the parameter goes
// to its default, as for a child without one. Infinities are clamped like any
// value outside the range.
TEST (StateNonFiniteValues, NotANumberGivesTheDefaultAndInfinitiesTheRangeEnds)
{
    enum class Gives
    {
        defaultValue,
        minimum,
        maximum
    };

    struct Case
    {
        const char* id;
        const char* valueText;
        Gives gives;
    };

    const Case cases[] = {
        { parameterIds::input, "nan", Gives::defaultValue },
        { parameterIds::input, "-nan", Gives::defaultValue },
        { parameterIds::gate, "NaN", Gives::defaultValue },
        { parameterIds::brightness, " nan(0x7ff)", Gives::defaultValue },
        { parameterIds::mix, "+NAN", Gives::defaultValue },
        { parameterIds::level, "nan", Gives::defaultValue },
        { parameterIds::ensemble, "nan", Gives::defaultValue },
        { parameterIds::input, "inf", Gives::maximum },
        { parameterIds::gate, "-inf", Gives::minimum },
        { parameterIds::brightness, "Infinity", Gives::maximum },
        { parameterIds::mix, "1e999", Gives::maximum },
        { parameterIds::level, "-1e999", Gives::minimum },
        { parameterIds::ensemble, "inf", Gives::maximum },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = \"" + c.valueText + "\"");
        BrasslingGuitar processor;
        restore (processor, stateWith (c.id, c.valueText));

        const auto& parameter = brassling::test::expectedParameter (c.id);
        const auto expected = c.gives == Gives::defaultValue ? parameter.defaultValue
                              : c.gives == Gives::minimum    ? parameter.minimum
                                                             : parameter.maximum;

        const auto raw = processor.parameters.getRawParameterValue (c.id)->load();
        EXPECT_EQ (raw, expected);

        const auto normalised = processor.parameters.getParameter (c.id)->getValue();
        EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << normalised;

        // The other parameters are applied as usual.
        const auto* other = std::string (c.id) == parameterIds::mix ? parameterIds::gate : parameterIds::mix;
        EXPECT_EQ (processor.parameters.getRawParameterValue (other)->load(), brassling::test::offDefaultValueOf (other));

        EXPECT_TRUE (outputStaysFinite (processor));
    }
}

TEST (StateNonFiniteValues, NotANumberIsSavedAgainAsTheDefault)
{
    BrasslingGuitar processor;
    auto* level = processor.parameters.getParameter (parameterIds::level);
    level->setValueNotifyingHost (level->convertTo0to1 (-20.0f));
    restore (processor, stateWith (parameterIds::level, "nan"));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);

    const auto* levelChild = xml->getChildByAttribute ("id", parameterIds::level);
    ASSERT_NE (levelChild, nullptr);
    EXPECT_EQ (levelChild->getDoubleAttribute ("value"), brassling::test::expectedParameter (parameterIds::level).defaultValue);
    EXPECT_EQ (brassling::test::checkRestoreOf (static_cast<const std::uint8_t*> (saved.getData()), saved.getSize()), "");
}

namespace
{
    juce::String repeated (const juce::String& piece, int times)
    {
        juce::String result;
        result.preallocateBytes (static_cast<size_t> (piece.getNumBytesAsUTF8() * times));
        for (int i = 0; i < times; ++i)
            result << piece;
        return result;
    }

    // A whole valid state with `extra` inside the root after the six children.
    juce::String stateText (const juce::String& extra, const juce::String& prolog = {})
    {
        return brassling::test::stateText (brassling::test::offDefaultChildren() + extra, brassling::test::stateRootName, prolog);
    }

    juce::String nested (int levels) { return repeated ("<a>", levels) + repeated ("</a>", levels); }
}

// Text that would make the framework's XML reader run out of stack or loop
// forever, or that XML does not allow, is ignored like any other unreadable
// state; text just inside the bounds is applied.
TEST (StateHostileText, IsIgnoredWithoutCrashingAndTheBoundsAreApplied)
{
    struct Case
    {
        const char* description;
        juce::String text;
        bool applied;
    };

    const Case cases[] = {
        { "nesting deep enough to exhaust the reader's stack", stateText (nested (30000)), false },
        { "an element at level 257", stateText (nested (256)), false },
        { "an element at level 256", stateText (nested (255)), true },
        { "closing tags hidden in attribute values", stateText (repeated ("<a x=\"</a>\">", 300) + repeated ("</a>", 300)), false },
        { "closing tags hidden in comments", stateText (repeated ("<a><!--</a>-->", 300) + repeated ("</a>", 300)), false },
        { "closing tags hidden in CDATA", stateText (repeated ("<a><![CDATA[</a>]]>", 300) + repeated ("</a>", 300)), false },
        { "an entity that refers to itself", stateText ("<NOTE text=\"&e;\"/>", "<!DOCTYPE BrasslingGuitar [<!ENTITY e \"x&e;\">]>"), false },
        { "a document type without entities", stateText ({}, "<!DOCTYPE BrasslingGuitar>"), false },
        { "a processing instruction followed by text inside an element", stateText ("<?note?>text"), false },
        { "a processing instruction before the root", stateText ({}, "<?note?>"), false },
        { "an undeclared entity", stateText ("<NOTE text=\"&e;\"/>"), false },
        { "a numeric reference without digits", stateText ("<NOTE text=\"&#x;\"/>"), false },
        { "an attribute given twice", stateText ("<PARAM id=\"level\" value=\"1\" value=\"2\"/>"), false },
        { "predefined and numeric references", stateText ("<NOTE text=\"&amp;&lt;&gt;&quot;&apos;&#49;&#x31;\"/>"), true },
        { "comments, CDATA and text", stateText ("<!-- note --><![CDATA[<a>]]>text<NOTE/>"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        BrasslingGuitar processor;
        const auto bytes = brassling::test::stateEnvelopeOf (c.text);
        restore (processor, bytes);

        for (const auto* id : { parameterIds::level, parameterIds::mix })
            EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(),
                       c.applied ? brassling::test::offDefaultValueOf (id) : brassling::test::expectedParameter (id).defaultValue)
                << id;
        EXPECT_EQ (brassling::test::checkRestoreOf (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), "");
    }
}
