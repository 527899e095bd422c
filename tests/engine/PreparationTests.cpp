#include "EngineHost.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace parameterIds = brassling::parameterIds;

// What prepareToPlay derives from the host rate, what reset restores, and the
// formant weights of the voice bank.

using namespace brassling::test;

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

    // A processor's output, and the pitch it published after each block.
    struct Playback
    {
        juce::AudioBuffer<float> output;
        std::vector<float> pitchAfterBlock;
    };

    constexpr int playbackBlock = 64;

    // A quiet plucked 330 Hz note in blocks of 64, on every channel. Quieter
    // than the notes played before it, so that a level left over would show.
    Playback playNote (BrasslingGuitar& processor, double sampleRate)
    {
        const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        const int length = static_cast<int> (sampleRate * 0.25);
        Playback playback { juce::AudioBuffer<float> (channels, length), {} };
        juce::AudioBuffer<float> block (channels, playbackBlock);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += playbackBlock)
        {
            for (int i = 0; i < playbackBlock; ++i)
            {
                const double t = (start + i) / sampleRate;
                const auto sample = static_cast<float> (0.05 * std::exp (-t / 0.5) * std::sin (twoPi * 330.0 * t));
                for (int channel = 0; channel < channels; ++channel)
                    block.setSample (channel, i, sample);
            }

            processor.processBlock (block, midi);

            for (int channel = 0; channel < channels; ++channel)
                playback.output.copyFrom (channel, start, block, channel, 0, std::min (playbackBlock, length - start));
            playback.pitchAfterBlock.push_back (processor.trackedHz.load());
        }

        return playback;
    }

    // A processor that has never played: the same layout and parameter
    // values as `played`, prepared at the rate.
    std::unique_ptr<BrasslingGuitar> freshLike (BrasslingGuitar& played, double sampleRate)
    {
        auto fresh = std::make_unique<BrasslingGuitar>();
        EXPECT_TRUE (fresh->setBusesLayout (played.getBusesLayout()));

        const auto& from = played.getParameters();
        const auto& to = fresh->getParameters();
        for (int i = 0; i < from.size(); ++i)
            to[i]->setValueNotifyingHost (from[i]->getValue());

        fresh->prepareToPlay (sampleRate, 512);
        return fresh;
    }

    // After a reset or a new prepare the processor must play as one that has
    // never played: whatever of the earlier playback were left in the ring,
    // the follower, the envelope, the hold, the glide or the voice phases
    // would change these bits.
    void expectPlaysLikeAFreshProcessor (BrasslingGuitar& processor, double sampleRate)
    {
        const auto played = playNote (processor, sampleRate);
        const auto fresh = playNote (*freshLike (processor, sampleRate), sampleRate);

        ASSERT_GT (fresh.pitchAfterBlock.back(), 0.0f) << "the note must sound";
        EXPECT_EQ (played.pitchAfterBlock, fresh.pitchAfterBlock);
        for (int channel = 0; channel < fresh.output.getNumChannels(); ++channel)
            for (int i = 0; i < fresh.output.getNumSamples(); ++i)
                ASSERT_EQ (played.output.getSample (channel, i), fresh.output.getSample (channel, i)) << "channel " << channel << ", sample " << i;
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

    setParameter (processor, parameterIds::mix, 50.0f);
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

TEST (EnginePreparation, AfterAResetANewNoteJumpsToItsPitchAndNothingOfTheOldOneSounds)
{
    // With the ensemble on, so that every voice's phase is heard.
    HostedEngine engine (48000.0);
    engine.set (parameterIds::ensemble, 1.0f);
    engine.run (24000, 512, sine (196.0, 0.3, 48000.0));
    ASSERT_GT (engine.trackedHz(), 0.0f) << "the note must have sounded before the reset";
    ASSERT_GT (engine.processor.envelope, 0.1f) << "and must still be sounding";

    engine.processor.reset();
    EXPECT_EQ (engine.trackedHz(), 0.0f) << "the readout shows no pitch from the reset on";

    const auto afterReset = playNote (engine.processor, 48000.0);

    // The new note's first published pitch is its own: jumped to, not glided
    // to from 196 Hz. Until then, at full mix, not a sample of the old note's
    // release is heard.
    const auto& pitch = afterReset.pitchAfterBlock;
    const auto firstSounding = std::find_if (pitch.begin(), pitch.end(), [] (float hz) { return hz > 0.0f; });
    ASSERT_NE (firstSounding, pitch.end());
    EXPECT_NEAR (*firstSounding, 330.0f, 1.0f);

    const auto silentBlocks = static_cast<int> (firstSounding - pitch.begin());
    for (int i = 0; i < silentBlocks * playbackBlock; ++i)
        ASSERT_EQ (afterReset.output.getSample (0, i), 0.0f) << i;

    // Played again after a second reset, the note comes out as from a
    // processor that has never played.
    engine.processor.reset();
    expectPlaysLikeAFreshProcessor (engine.processor, 48000.0);
}

TEST (EnginePreparation, ResetLeavesARunningParameterRampRunning)
{
    HostedEngine engine (48000.0);
    engine.run (24000, 512, sine (196.0, 0.3, 48000.0));

    // A parameter change just before the reset: its ramp is in progress.
    engine.set (parameterIds::level, 0.0f);
    engine.run (64, 64, sine (196.0, 0.3, 48000.0));
    ASSERT_TRUE (engine.processor.smoothedLevelDb.isSmoothing());
    const float levelBeforeReset = engine.processor.smoothedLevelDb.getCurrentValue();

    engine.processor.reset();

    EXPECT_TRUE (engine.processor.smoothedLevelDb.isSmoothing());
    EXPECT_EQ (engine.processor.smoothedLevelDb.getCurrentValue(), levelBeforeReset);
    EXPECT_EQ (engine.processor.smoothedLevelDb.getTargetValue(), 0.0f);
    EXPECT_EQ (engine.processor.tracker.decimation, 4);
    EXPECT_EQ (engine.processor.holdLength, 4320);
}

TEST (EnginePreparation, PrepareSeedsEverySmootherOnTheParameterWithNoRamp)
{
    BrasslingGuitar processor;
    setParameter (processor, parameterIds::input, 12.5f);
    setParameter (processor, parameterIds::gate, -40.0f);
    setParameter (processor, parameterIds::brightness, 0.3f);
    setParameter (processor, parameterIds::mix, 42.0f);
    setParameter (processor, parameterIds::level, -20.0f);
    setParameter (processor, parameterIds::ensemble, 1.0f);

    // Left over from an earlier run at another rate.
    processor.prepareToPlay (44100.0, 512);
    setParameter (processor, parameterIds::mix, 80.0f);
    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (processor.smoothedMix.isSmoothing());
    setParameter (processor, parameterIds::mix, 42.0f);

    processor.prepareToPlay (48000.0, 512);

    const struct
    {
        const char* name;
        const juce::SmoothedValue<float>& smoother;
        float value;
    } seeded[] = {
        { parameterIds::input, processor.smoothedInputDb, 12.5f },
        { parameterIds::gate, processor.smoothedGateDb, -40.0f },
        { parameterIds::brightness, processor.smoothedBrightness, 0.3f },
        { parameterIds::mix, processor.smoothedMix, 42.0f },
        { parameterIds::level, processor.smoothedLevelDb, -20.0f },
        { parameterIds::ensemble, processor.smoothedEnsemble, 1.0f },
    };

    for (const auto& s : seeded)
    {
        SCOPED_TRACE (s.name);
        EXPECT_FALSE (s.smoother.isSmoothing());
        EXPECT_FLOAT_EQ (s.smoother.getCurrentValue(), s.value);
        EXPECT_EQ (s.smoother.getCurrentValue(), s.smoother.getTargetValue());
    }

    expectPlaysLikeAFreshProcessor (processor, 48000.0);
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
