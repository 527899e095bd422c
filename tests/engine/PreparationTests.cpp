#include "EngineHost.h"
#include "processor/ParameterIds.h"

#include <limits>

namespace ParameterIds = brassling::ParameterIds;

// What prepareToPlay derives from the host rate, what reset restores, and the
// formant weights of the voice bank.

using namespace engine_test;

namespace
{
    struct DerivedValues
    {
        double sampleRate;
        int decimation;
        double analysisRate;
        int minLag;
        int maxLag;
        int holdLength;
        int parameterRampSteps;
        int ensembleRampSteps;
        int glideSteps;
    };

    void expectDerivedValues (BrasslingGuitar& processor, const DerivedValues& expected)
    {
        EXPECT_EQ (processor.currentSampleRate, expected.sampleRate);
        EXPECT_EQ (processor.tracker.decimation, expected.decimation);
        EXPECT_EQ (processor.tracker.analysisRate, expected.analysisRate);
        EXPECT_EQ (processor.tracker.minLag, expected.minLag);
        EXPECT_EQ (processor.tracker.maxLag, expected.maxLag);
        EXPECT_EQ (processor.holdLength, expected.holdLength);

        EXPECT_EQ (rampSteps (processor.smoothedInputDb), expected.parameterRampSteps);
        EXPECT_EQ (rampSteps (processor.smoothedGateDb), expected.parameterRampSteps);
        EXPECT_EQ (rampSteps (processor.smoothedBrightness), expected.parameterRampSteps);
        EXPECT_EQ (rampSteps (processor.smoothedMix), expected.parameterRampSteps);
        EXPECT_EQ (rampSteps (processor.smoothedLevelDb), expected.parameterRampSteps);
        EXPECT_EQ (rampSteps (processor.smoothedEnsemble), expected.ensembleRampSteps);
        EXPECT_EQ (rampSteps (processor.glideHz), expected.glideSteps);
    }

    void expectResetState (const BrasslingGuitar& processor)
    {
        EXPECT_EQ (processor.voicePhase[0], 0.0);
        EXPECT_EQ (processor.voicePhase[1], 0.23);
        EXPECT_EQ (processor.voicePhase[2], 0.57);
        EXPECT_EQ (processor.glideHz.getCurrentValue(), 220.0);
        EXPECT_EQ (processor.glideHz.getTargetValue(), 220.0);
        EXPECT_FALSE (processor.glideHz.isSmoothing());
        EXPECT_EQ (processor.trackedHz.load(), 0.0f);
        EXPECT_EQ (processor.holdCounter, processor.holdLength);
        EXPECT_EQ (processor.inputLevel, 0.0f);
        EXPECT_EQ (processor.envelope, 0.0f);

        expectTrackerCleared (processor.tracker);

        EXPECT_NEAR (processor.formantWeight[0][0], 1.387289, 5e-7);
        EXPECT_NEAR (processor.formantWeight[0][6], 2.498018, 5e-7);
        EXPECT_NEAR (processor.formantWeight[0][23], 1.000011, 5e-7);
    }
}

TEST (EnginePreparation, DerivesTheRateDependentValuesAtEveryCommonRate)
{
    // The 22050 Hz row: fs x 0.09 is 1984.5, which rounds to the even 1984,
    // and the lag range hits its cap of 254.
    const DerivedValues table[] = {
        { 8000, 1, 8000, 5, 124, 720, 160, 320, 96 },
        { 22050, 1, 22050, 14, 254, 1984, 441, 882, 264 },
        { 44100, 3, 14700, 9, 227, 3969, 882, 1764, 529 },
        { 48000, 4, 12000, 8, 185, 4320, 960, 1920, 576 },
        { 88200, 7, 12600, 8, 194, 7938, 1764, 3528, 1058 },
        { 96000, 8, 12000, 8, 185, 8640, 1920, 3840, 1152 },
        { 192000, 16, 12000, 8, 185, 17280, 3840, 7680, 2304 },
    };

    // One processor prepared again and again, from high to low and back, as
    // a host changing its rate does: nothing of an earlier rate may stick.
    BrasslingGuitar processor;
    for (const auto* row : { &table[6], &table[0], &table[3], &table[1], &table[5], &table[2], &table[4] })
    {
        SCOPED_TRACE (row->sampleRate);
        processor.prepareToPlay (row->sampleRate, 512);
        expectDerivedValues (processor, *row);
    }
}

TEST (EnginePreparation, CoefficientsMatchTheirTimeConstants)
{
    struct Coefficients
    {
        double sampleRate;
        float preFilter, levelAttack, levelRelease, envelopeAttack, envelopeRelease;
    };

    // Six significant digits.
    const Coefficients table[] = {
        { 48000, 0.279096f, 0.00692039f, 0.000462856f, 0.00415800f, 0.000378716f },
        { 44100, 0.299660f, 0.00753008f, 0.000503778f, 0.00452488f, 0.000412201f },
    };

    BrasslingGuitar processor;
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.sampleRate);
        processor.prepareToPlay (row.sampleRate, 512);

        auto expectSixDigits = [] (float actual, float expected) { EXPECT_NEAR (actual, expected, expected * 5e-6); };
        expectSixDigits (processor.tracker.preFilterCoeff, row.preFilter);
        expectSixDigits (processor.levelAttack, row.levelAttack);
        expectSixDigits (processor.levelRelease, row.levelRelease);
        expectSixDigits (processor.envelopeAttack, row.envelopeAttack);
        expectSixDigits (processor.envelopeRelease, row.envelopeRelease);
    }
}

TEST (EnginePreparation, AnyRateUpTo384kHzGivesALagRangeInsideTheArrays)
{
    for (double rate : { 8000.0, 11025.0, 11999.0, 12000.0, 16000.0, 23999.0, 24000.0, 32000.0, 176400.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        PitchTracker tracker;
        tracker.prepare (rate);

        EXPECT_GE (tracker.decimation, 1);
        EXPECT_EQ (tracker.decimation, std::max (1, static_cast<int> (rate / 12000.0)));
        EXPECT_GE (tracker.minLag, 2);
        EXPECT_LE (tracker.maxLag, 254);
        EXPECT_LT (tracker.minLag, tracker.maxLag);
        // The analysis rate stays within [12 kHz, 24 kHz) from 12 kHz up.
        if (rate >= 12000.0)
        {
            EXPECT_GE (tracker.analysisRate, 12000.0);
            EXPECT_LT (tracker.analysisRate, 24000.0);
        }
    }
}

// A host that never prepares gets its audio back scaled by (1 - mix), never brass.
TEST (EnginePreparation, WithoutPrepareTheDryGuitarComesBackBlendedAndNoBrass)
{
    BrasslingGuitar processor;

    setParameter (processor, ParameterIds::mix, 50.0f);
    juce::AudioBuffer<float> buffer (2, 4096);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, 0.5f * static_cast<float> (std::sin (0.05 * i)));
    juce::AudioBuffer<float> dry (buffer);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.trackedHz.load(), 0.0f);
    EXPECT_EQ (processor.envelope, 0.0f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), dry.getSample (0, i) * 0.5f) << i;
}

TEST (EnginePreparation, ResetAfterPlaybackReturnsToTheSettledStartAndLeavesRampsRunning)
{
    HostedEngine engine (48000.0);
    engine.run (24000, 512, sine (196.0, 0.3, 48000.0));
    ASSERT_GT (engine.trackedHz(), 0.0f) << "the note must have sounded before the reset";

    // A parameter change just before the reset: its ramp is in progress.
    engine.set (ParameterIds::level, 0.0f);
    engine.run (64, 64, sine (196.0, 0.3, 48000.0));
    ASSERT_TRUE (engine.processor.smoothedLevelDb.isSmoothing());
    const float levelBeforeReset = engine.processor.smoothedLevelDb.getCurrentValue();

    engine.processor.reset();

    expectResetState (engine.processor);
    EXPECT_TRUE (engine.processor.smoothedLevelDb.isSmoothing());
    EXPECT_EQ (engine.processor.smoothedLevelDb.getCurrentValue(), levelBeforeReset);
    EXPECT_EQ (engine.processor.smoothedLevelDb.getTargetValue(), 0.0f);
    EXPECT_EQ (engine.processor.tracker.decimation, 4);
    EXPECT_EQ (engine.processor.holdLength, 4320);
}

TEST (EnginePreparation, PrepareSeedsEverySmootherOnTheParameterWithNoRamp)
{
    BrasslingGuitar processor;
    setParameter (processor, ParameterIds::input, 12.5f);
    setParameter (processor, ParameterIds::gate, -40.0f);
    setParameter (processor, ParameterIds::brightness, 0.3f);
    setParameter (processor, ParameterIds::mix, 42.0f);
    setParameter (processor, ParameterIds::level, -20.0f);
    setParameter (processor, ParameterIds::ensemble, 1.0f);

    // Left over from an earlier run at another rate.
    processor.prepareToPlay (44100.0, 512);
    setParameter (processor, ParameterIds::mix, 80.0f);
    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (processor.smoothedMix.isSmoothing());
    setParameter (processor, ParameterIds::mix, 42.0f);

    processor.prepareToPlay (48000.0, 512);

    const struct
    {
        const char* name;
        const juce::SmoothedValue<float>& smoother;
        float value;
    } seeded[] = {
        { ParameterIds::input, processor.smoothedInputDb, 12.5f },
        { ParameterIds::gate, processor.smoothedGateDb, -40.0f },
        { ParameterIds::brightness, processor.smoothedBrightness, 0.3f },
        { ParameterIds::mix, processor.smoothedMix, 42.0f },
        { ParameterIds::level, processor.smoothedLevelDb, -20.0f },
        { ParameterIds::ensemble, processor.smoothedEnsemble, 1.0f },
    };

    for (const auto& s : seeded)
    {
        SCOPED_TRACE (s.name);
        EXPECT_FALSE (s.smoother.isSmoothing());
        EXPECT_FLOAT_EQ (s.smoother.getCurrentValue(), s.value);
        EXPECT_EQ (s.smoother.getCurrentValue(), s.smoother.getTargetValue());
    }

    expectResetState (processor);
}

TEST (FormantWeights, PeakAt1500HzWithAGaussianOf1100HzHalfWidth)
{
    BrasslingGuitar processor;

    processor.refreshFormantWeights (1500.0);
    EXPECT_EQ (processor.formantWeight[0][0], 2.5);
    // Harmonic 2 of 750 Hz sits on the peak too.
    processor.refreshFormantWeights (750.0);
    EXPECT_EQ (processor.formantWeight[0][1], 2.5);

    // One half-width either side: 1 + 1.5 / e.
    const double oneHalfWidthAway = 1.0 + 1.5 / std::exp (1.0);
    processor.refreshFormantWeights (400.0);
    EXPECT_NEAR (processor.formantWeight[0][0], oneHalfWidthAway, 1e-12);
    processor.refreshFormantWeights (2600.0);
    EXPECT_NEAR (processor.formantWeight[0][0], oneHalfWidthAway, 1e-12);
    processor.refreshFormantWeights (1300.0);
    EXPECT_NEAR (processor.formantWeight[0][1], oneHalfWidthAway, 1e-12);

    // Each voice has its own detuned harmonics: voice 1 at 0.996, voice 2 at 1.0045.
    processor.refreshFormantWeights (1500.0 / 0.996);
    EXPECT_NEAR (processor.formantWeight[1][0], 2.5, 1e-15);
    EXPECT_LT (processor.formantWeight[0][0], 2.5 - 1e-6);
    processor.refreshFormantWeights (1500.0 / 1.0045);
    EXPECT_NEAR (processor.formantWeight[2][0], 2.5, 1e-15);
    EXPECT_LT (processor.formantWeight[0][0], 2.5 - 1e-6);
}

TEST (FormantWeights, StayInTheClosedRangeFromOneToTwoAndAHalf)
{
    BrasslingGuitar processor;
    bool reachedExactlyOne = false;

    for (double hz = 20.0; hz <= 3000.0; hz *= 1.01)
    {
        processor.refreshFormantWeights (hz);
        for (const auto& voice : processor.formantWeight)
        {
            for (double weight : voice)
            {
                ASSERT_GE (weight, 1.0) << hz;
                ASSERT_LE (weight, 2.5) << hz;
                reachedExactlyOne = reachedExactlyOne || weight == 1.0;
            }
        }
    }

    // Far from the bump the exponential underflows: the weight is exactly 1.
    EXPECT_TRUE (reachedExactlyOne);
    processor.refreshFormantWeights (1500.0);
    EXPECT_EQ (processor.formantWeight[0][23], 1.0);
}
