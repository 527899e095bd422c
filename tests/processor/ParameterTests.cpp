/*
 * Holds a BrasslingGuitar against the expectedParameters table through the calls a host makes. The
 * helpers find a parameter by ID, send it a normalised value and read back the plain value the
 * processor keeps. The tests cover identity and order first, then range and rounding of the float
 * parameters, then the switch and the value texts. No test shares a processor with another, and
 * the float tests build a fresh one per parameter or case, so no sent value leaks into a later
 * check.
 */
#include "ExpectedParameters.h"
#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

namespace parameterIds = brassling::parameterIds;

// The six parameters as a host automates them: IDs, names, ranges, steps,
// defaults and value texts.

namespace
{
    using brassling::test::expectedParameters;

    // Throws on an unknown ID, so that a wrong ID fails one test with its name instead of
    // dereferencing null.
    juce::RangedAudioParameter& parameterOf (BrasslingGuitar& processor, const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *parameter;
    }

    float rawValue (BrasslingGuitar& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // The value a host reads back after sending a normalised value.
    float valueAfterHostSends (BrasslingGuitar& processor, const char* id, float normalised)
    {
        parameterOf (processor, id).setValueNotifyingHost (normalised);
        return rawValue (processor, id);
    }
}

TEST (Parameters, TheHostSeesSixParametersInLayoutOrderWithVersionHintOne)
{
    BrasslingGuitar processor;
    const auto& all = processor.getParameters();
    // Must stop the test on a mismatch, because the loop indexes the table by the host's count.
    ASSERT_EQ (all.size(), brassling::test::numExpectedParameters);

    for (int i = 0; i < all.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        // The host's list holds base-class pointers; the ID and version hint exist only in this
        // derived class.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getName (100), expected.name);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_EQ (withId->getLabel(), "");
    }
}

TEST (Parameters, FloatParametersHaveTheirRangeStepDefaultAndLinearMapping)
{
    for (const auto& c : expectedParameters)
    {
        if (c.isSwitch)
            continue;

        SCOPED_TRACE (c.id);
        BrasslingGuitar processor;
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (&parameterOf (processor, c.id));
        ASSERT_NE (parameter, nullptr);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, c.minimum);
        EXPECT_EQ (range.end, c.maximum);
        EXPECT_EQ (range.interval, 0.01f);
        EXPECT_EQ (range.skew, 1.0f);

        EXPECT_EQ (rawValue (processor, c.id), c.defaultValue);
        // Called through the base class, where getDefaultValue() is public. It returns the default
        // on the 0..1 scale, hence the small tolerance for rounding.
        EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue(), c.normalisedDefault, 5e-7);

        // Linear: half way up the host's scale is the middle of the range.
        EXPECT_FLOAT_EQ (valueAfterHostSends (processor, c.id, 0.5f), (c.minimum + c.maximum) / 2.0f);
        // Values outside 0..1 must stop at the ends: unclamped, -0.25 on the input range -12..30
        // would give -22.5.
        EXPECT_EQ (valueAfterHostSends (processor, c.id, -0.25f), c.minimum);
        EXPECT_EQ (valueAfterHostSends (processor, c.id, 1.75f), c.maximum);
    }
}

TEST (Parameters, ValuesSnapToTheNearestHundredthWithHalvesGoingUp)
{
    struct SnapCase
    {
        float requested;
        float expected;
    };

    // On the input range (-12..30): -11.875 lies exactly halfway between -11.88 and -11.87.
    const SnapCase cases[] = {
        { -11.875f, -11.87f },
        { -11.874f, -11.87f },
        { -11.876f, -11.88f },
        { 6.004f, 6.0f },
        { 6.006f, 6.01f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        BrasslingGuitar processor;
        // Inverts the linear mapping of -12..30, which is 42 wide: 6.006 becomes 18.006 / 42,
        // about 0.428714.
        const auto normalised = static_cast<float> ((c.requested + 12.0) / 42.0);
        // The tolerance is far below the 0.01 step, so landing on a neighbouring step still fails.
        EXPECT_NEAR (valueAfterHostSends (processor, parameterIds::input, normalised), c.expected, 1e-5f);
    }
}

TEST (Parameters, EnsembleSwitchTurnsOnAtHalfAndReadsZeroOrOne)
{
    BrasslingGuitar processor;
    auto* ensemble = dynamic_cast<juce::AudioParameterBool*> (&parameterOf (processor, parameterIds::ensemble));
    ASSERT_NE (ensemble, nullptr);

    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (ensemble)->getDefaultValue(), 0.0f);
    EXPECT_EQ (valueAfterHostSends (processor, parameterIds::ensemble, 0.49f), 0.0f);
    EXPECT_EQ (valueAfterHostSends (processor, parameterIds::ensemble, 0.5f), 1.0f);
    // Follows the step to 1 on the same processor, so it also shows the switch going back off.
    EXPECT_EQ (valueAfterHostSends (processor, parameterIds::ensemble, 0.0f), 0.0f);
}

TEST (Parameters, ValueTextsShowTwoDecimalsOrOnOff)
{
    BrasslingGuitar processor;

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto& parameter = parameterOf (processor, expected.id);
        // getText() takes a normalised value, and a new processor stands at its defaults, so this
        // is the default's text.
        EXPECT_EQ (parameter.getText (parameter.getValue(), 1024), expected.defaultText);
    }

    auto& ensemble = parameterOf (processor, parameterIds::ensemble);
    // Passing 1.0 asks for the text only; the switch itself stays off.
    EXPECT_EQ (ensemble.getText (1.0f, 1024), "On");
}
