#include "EngineHost.h"

// The additive brass voices: detune, pans, roll-off, Nyquist fade and phases.
// Single harmonics are isolated by zeroing every other formant weight.

using namespace brassling::test;

namespace
{
    void keepOnlyHarmonic (BrasslingGuitar& processor, int voice, int harmonic)
    {
        for (auto& weights : processor.formantWeight)
            for (auto& weight : weights)
                weight = 0.0;
        processor.formantWeight[voice][harmonic - 1] = 1.0;
    }

    struct VoiceBankFixture : public testing::Test
    {
        void SetUp() override { processor.prepareToPlay (44100.0, 512); }

        BrasslingGuitar processor;
    };
}

TEST_F (VoiceBankFixture, WithTheEnsembleOffOnlyTheCentreVoiceSoundsEquallyLeftAndRight)
{
    processor.refreshFormantWeights (330.0);
    BrasslingGuitar::StereoSample withEnsembleWeights[200];
    for (auto& sample : withEnsembleWeights)
    {
        sample = processor.renderVoices (330.0, 0.8f, 0.65f, 0.0f);
        ASSERT_EQ (sample.left, sample.right);
    }

    // Voices 1 and 2 given huge weights change nothing while the ensemble is off.
    processor.reset();
    processor.refreshFormantWeights (330.0);
    for (auto& weight : processor.formantWeight[1])
        weight = 1.0e6;
    for (auto& weight : processor.formantWeight[2])
        weight = -1.0e6;

    bool sounded = false;
    for (const auto& expected : withEnsembleWeights)
    {
        const auto sample = processor.renderVoices (330.0, 0.8f, 0.65f, 0.0f);
        ASSERT_EQ (sample.left, expected.left);
        ASSERT_EQ (sample.right, expected.right);
        sounded = sounded || std::abs (sample.left) > 0.01f;
    }
    EXPECT_TRUE (sounded);
}

TEST_F (VoiceBankFixture, SideVoicesArePannedLeftAndRightAtFiftyFivePercent)
{
    struct Pan
    {
        int voice;
        float left, right;
    };

    for (const auto& pan : { Pan { 0, 0.7071f, 0.7071f }, Pan { 1, 0.95f, 0.31f }, Pan { 2, 0.31f, 0.95f } })
    {
        SCOPED_TRACE (pan.voice);
        auto render = [&] (float ensembleAmount) {
            processor.reset();
            keepOnlyHarmonic (processor, pan.voice, 1);
            processor.voicePhase[pan.voice] = 0.1;
            return processor.renderVoices (220.0, 1.0f, 0.5f, ensembleAmount);
        };

        const auto full = render (1.0f);
        const auto half = render (0.5f);

        // Harmonic 1 of the detuned voice, at full envelope: corner 900 + 1800 + 2400 Hz.
        const double voiceHz = 220.0 * BrasslingGuitar::ensembleDetune[pan.voice];
        const double harmonic = std::exp (-voiceHz / 5100.0) * std::sin (twoPi * 0.1);
        const double voiceGain = pan.voice == 0 ? 1.0 : 0.55;
        EXPECT_NEAR (full.left, harmonic * voiceGain * pan.left, 1e-6);
        EXPECT_NEAR (full.right, harmonic * voiceGain * pan.right, 1e-6);
        EXPECT_NEAR (full.left / full.right, pan.left / pan.right, 1e-5f);
        if (pan.voice != 0)
            EXPECT_NEAR (half.left / full.left, 0.5f, 1e-6f) << "the side voices follow the ensemble amount";
        else
            EXPECT_EQ (half.left, full.left) << "the centre voice does not";
    }

    // The centre voice at phase 0 is silent: every harmonic starts at a zero crossing.
    processor.reset();
    processor.refreshFormantWeights (220.0);
    const auto first = processor.renderVoices (220.0, 1.0f, 0.65f, 0.0f);
    EXPECT_EQ (first.left, 0.0f);
}

TEST_F (VoiceBankFixture, HarmonicsFadeOutBetween40And48PercentOfTheRate)
{
    // 1500 Hz at 44100 Hz: the fade runs from 17640 Hz (full) to 21168 Hz (silent).
    const double pitchHz = 1500.0;
    const double cornerHz = 900.0 + 1.0 * (1800.0 + 4800.0 * 1.0);

    for (int harmonic = 1; harmonic <= 24; ++harmonic)
    {
        SCOPED_TRACE (harmonic);
        processor.reset();
        keepOnlyHarmonic (processor, 0, harmonic);
        processor.voicePhase[0] = 0.25 / harmonic + 0.001; // away from the harmonic's zero crossings

        const double theta = processor.voicePhase[0] * twoPi;
        const float sample = processor.renderVoices (pitchHz, 1.0f, 1.0f, 0.0f).left;

        const double unfaded = std::exp (-harmonic * pitchHz / cornerHz) * std::sin (harmonic * theta) / harmonic * 0.7071;
        const double fade = sample / unfaded;
        const double expectedFade = juce::jlimit (0.0, 1.0, (21168.0 - harmonic * pitchHz) / 3528.0);

        if (harmonic <= 11)
            EXPECT_NEAR (fade, 1.0, 1e-5);
        else if (harmonic <= 14)
            EXPECT_NEAR (fade, expectedFade, 1e-5);
        else
            EXPECT_EQ (sample, 0.0f);
    }
}

TEST_F (VoiceBankFixture, RollOffCornerOpensWithEnvelopeAndBrightness)
{
    struct Corner
    {
        float envelope, brightness;
        double cornerHz;
    };

    // 900 Hz closed, 5820 Hz at full envelope and brightness 0.65, 7500 Hz fully open.
    for (const auto& corner : { Corner { 0.0f, 0.65f, 900.0 }, Corner { 1.0f, 0.65f, 5820.0 },
                                Corner { 1.0f, 1.0f, 7500.0 }, Corner { 0.5f, 0.0f, 1800.0 } })
    {
        SCOPED_TRACE (testing::Message() << "envelope " << corner.envelope << ", brightness " << corner.brightness);

        // Harmonic l of voice 0 with only its own weight; the phase puts
        // both harmonics on a known sine value.
        auto harmonicAmplitude = [&] (int harmonic) {
            processor.reset();
            keepOnlyHarmonic (processor, 0, harmonic);
            processor.voicePhase[0] = 0.125 / harmonic;
            const double sample = processor.renderVoices (220.0, corner.envelope, corner.brightness, 0.0f).left;
            return sample / (std::sin (twoPi * 0.125) / harmonic * 0.7071);
        };

        const double ratio = std::exp (-220.0 / corner.cornerHz);
        EXPECT_NEAR (harmonicAmplitude (1), ratio, 1e-6);
        EXPECT_NEAR (harmonicAmplitude (4) / harmonicAmplitude (3), ratio, 1e-5);
    }
}

TEST_F (VoiceBankFixture, VoicesAreDetunedFromThePitchAndRunFreelyWithinOneTurn)
{
    processor.refreshFormantWeights (1000.0);
    const double start[3] = { processor.voicePhase[0], processor.voicePhase[1], processor.voicePhase[2] };

    // Ensemble off and envelope 0: every voice still advances.
    processor.renderVoices (1000.0, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (processor.voicePhase[0] - start[0], 1000.0 / 44100.0, 1e-15);
    EXPECT_NEAR (processor.voicePhase[1] - start[1], 996.0 / 44100.0, 1e-15);
    EXPECT_NEAR (processor.voicePhase[2] - start[2], 1004.5 / 44100.0, 1e-15);

    // A high pitch for a long run: the phases wrap and never leave [0, 1).
    for (int n = 0; n < 200000; ++n)
    {
        const auto sample = processor.renderVoices (7919.0, 1.0f, 1.0f, 1.0f);
        ASSERT_TRUE (std::isfinite (sample.left) && std::isfinite (sample.right));
        for (double phase : processor.voicePhase)
            ASSERT_TRUE (phase >= 0.0 && phase < 1.0) << n;
    }
}
