/*
 * Feeds the engine NaN, infinities, overflowing and denormal samples, odd block sizes and many
 * sample rates, and checks that it stays finite and still tracks a note. Signals are functions of
 * the sample position, so glitches are laid over a plain sine and HostedEngine plays the result
 * block by block. One test compares a glitched run with a twin fed zeros in the same places. The
 * others check the tracked pitch, the output or the state left behind, with
 * expectEngineStateFinite reading the engine's fields directly.
 */
#include "EngineHost.h"
#include "processor/ParameterIds.h"

#include <limits>

namespace parameterIds = brassling::parameterIds;

// Whatever floats, block sizes and rates a host delivers, the engine's own
// signal stays finite and it recovers at once: a non-finite analysed sample
// counts as silence, while the dry path passes what the host gave.

using namespace brassling::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    struct Glitch
    {
        // Position in the whole run, not within a block: in blocks of 480, 24100 is offset 100 of
        // the block that starts at 24000.
        long at;
        float value;
    };

    // A sustained note with some samples replaced.
    Signal noteWith (std::vector<Glitch> glitches)
    {
        const auto note = sine (220.0, 0.3, rate);
        // Both the glitch list and the sine are copied into the closure, since the returned Signal
        // outlives this call. If two glitches share a position, the first in the list wins.
        return [=] (long n) {
            for (const auto& glitch : glitches)
                if (glitch.at == n)
                    return glitch.value;
            return note (n);
        };
    }

    bool isGlitch (const std::vector<Glitch>& glitches, long n)
    {
        for (const auto& glitch : glitches)
            if (glitch.at == n)
                return true;
        return false;
    }

    void expectEngineStateFinite (const BrasslingGuitar& processor)
    {
        EXPECT_TRUE (std::isfinite (processor.inputLevel));
        EXPECT_TRUE (std::isfinite (processor.envelope));
        EXPECT_TRUE (std::isfinite (processor.tracker.preFilterState1));
        EXPECT_TRUE (std::isfinite (processor.tracker.preFilterState2));
        for (float sample : processor.tracker.ring)
            ASSERT_TRUE (std::isfinite (sample));
        EXPECT_TRUE (std::isfinite (processor.glideHz.getCurrentValue()));
    }
}

TEST (BadInput, NonFiniteSamplesInASustainedNoteAreAnalysedAsSilence)
{
    struct Case
    {
        const char* name;
        float inputDb;
        std::vector<Glitch> glitches;
    };

    // 24000 is 50 x 480, the start of a block, so offsets up to 479 keep a case's glitches inside
    // one block.
    const long glitchBlock = 24000;
    // In the last case the gain does the damage: 30 dB is a factor of about 31.6, so 3.0e38 and
    // even 2.0e37 (giving about 6.3e38) pass the largest float, about 3.4e38, though the host's
    // samples are finite.
    const Case cases[] = {
        { "NaN, +inf and -inf in the middle of a block", 6.0f, { { glitchBlock + 100, notANumber }, { glitchBlock + 200, infinity }, { glitchBlock + 300, -infinity } } },
        { "a run of NaN", 6.0f, { { glitchBlock + 10, notANumber }, { glitchBlock + 11, notANumber }, { glitchBlock + 12, notANumber }, { glitchBlock + 13, notANumber } } },
        { "finite samples the input gain overflows to infinity", 30.0f, { { glitchBlock + 50, 3.0e38f }, { glitchBlock + 51, -3.0e38f }, { glitchBlock + 400, 2.0e37f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The same note with the glitches replaced by silence: the engine must do exactly that.
        std::vector<Glitch> zeros;
        for (const auto& glitch : c.glitches)
            zeros.push_back ({ glitch.at, 0.0f });

        HostedEngine glitched (rate);
        HostedEngine clean (rate);
        for (auto* engine : { &glitched, &clean })
        {
            engine->set (parameterIds::input, c.inputDb);
            engine->set (parameterIds::ensemble, 1.0f);
            engine->prepare();
        }

        std::vector<float> glitchedTracked, cleanTracked;
        const auto glitchedOut = glitched.run (48000, 480, noteWith (c.glitches), [&] (const juce::AudioBuffer<float>&, long) { glitchedTracked.push_back (glitched.trackedHz()); });
        const auto cleanOut = clean.run (48000, 480, noteWith (zeros), [&] (const juce::AudioBuffer<float>&, long) { cleanTracked.push_back (clean.trackedHz()); });

        // One reading per block, 100 in each run, compared exactly.
        EXPECT_EQ (glitchedTracked, cleanTracked);
        EXPECT_NEAR (glitchedTracked.back(), 220.0f, 0.5f) << "the note tracks on";
        expectEngineStateFinite (glitched.processor);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int n = 0; n < glitchedOut.getNumSamples(); ++n)
            {
                if (isGlitch (c.glitches, n))
                {
                    // The host's own non-finite sample passes untouched, at any mix.
                    const float given = noteWith (c.glitches) (n);
                    const float out = glitchedOut.getSample (channel, n);
                    // NaN never equals itself, so it needs isnan, while an infinity can be
                    // compared by value, sign included. A finite glitch such as 3.0e38 meets
                    // neither branch.
                    if (std::isnan (given))
                    {
                        EXPECT_TRUE (std::isnan (out)) << n;
                    }
                    else if (std::isinf (given))
                    {
                        EXPECT_EQ (out, given) << n;
                    }
                    // Glitched positions are left out of the comparison with the clean run,
                    // because the dry inputs differ there.
                    continue;
                }
                ASSERT_TRUE (std::isfinite (glitchedOut.getSample (channel, n))) << n;
                ASSERT_EQ (glitchedOut.getSample (channel, n), cleanOut.getSample (channel, n)) << n;
            }
        }
    }
}

TEST (BadInput, HugeFiniteSamplesLeaveTheEngineTrackingOnceTheyPass)
{
    // Full-range floats of alternating sign overflow a one-pole step
    // (state + (x - state) x c) even though every sample is finite.
    HostedEngine engine (rate, 1, 1);
    engine.set (parameterIds::input, 6.0f);
    engine.prepare();

    const long burstAt = 24000;
    const auto note = sine (220.0, 0.3, rate);
    const Signal noteWithBurst = [&] (long n) {
        // Half the largest float times the 6 dB gain of about 1.995 is still just finite, but the
        // step between neighbours of opposite sign is about twice the largest float and overflows.
        if (n >= burstAt && n < burstAt + 64)
            return (n % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max() * 0.5f;
        return note (n);
    };

    engine.run (72000, 512, noteWithBurst);

    expectEngineStateFinite (engine.processor);
    EXPECT_NEAR (engine.trackedHz(), 220.0f, 0.5f);
}

TEST (BadInput, AnyBlockSizeRateAndLayoutKeepsTheOutputFinite)
{
    // Denormals, full scale, silence and a steady tone, in blocks from 0 to
    // 8192 samples whatever the prepared maximum, with prepare and reset at
    // rates from 8 kHz to 384 kHz between blocks.
    const Signal mixture = [] (long n) {
        // Each kind lasts 3000 samples, so the longest run below, 3 x 8192 = 24576 samples, meets
        // all four.
        switch ((n / 3000) % 4)
        {
            case 0: return 1.0e-40f * static_cast<float> (n % 7);
            case 1: return (n % 2 == 0) ? 1.0f : -1.0f;
            case 2: return 0.0f;
            default: return static_cast<float> (0.4 * std::sin (0.03 * static_cast<double> (n)));
        }
    };

    const int blockSizes[] = { 0, 1, 7, 64, 513, 4096, 8192 };
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 };

    for (const auto& layout : brassling::test::acceptedChannelCounts)
    {
        HostedEngine engine (44100.0, layout.inputs, layout.outputs, 64);
        engine.set (parameterIds::ensemble, 1.0f);
        engine.set (parameterIds::level, 6.0f);
        engine.set (parameterIds::input, 30.0f);

        for (int round = 0; round < 14; ++round)
        {
            // Even rounds take the next rate, from 8000 Hz in round 0 to 384000 Hz in round 12;
            // odd rounds reset and go on at the rate just used.
            if (round % 2 == 0)
                engine.processor.prepareToPlay (rates[round / 2], 64);
            else
                engine.processor.reset();

            for (int blockSize : blockSizes)
            {
                // Size 0 asks run for no samples in blocks of 1; the zero-length block goes
                // straight to processBlock below, after every size.
                engine.run (blockSize == 0 ? 0 : 3 * blockSize, std::max (blockSize, 1), mixture, [&] (const juce::AudioBuffer<float>& block, long) {
                    for (int channel = 0; channel < block.getNumChannels(); ++channel)
                        for (int n = 0; n < block.getNumSamples(); ++n)
                            ASSERT_TRUE (std::isfinite (block.getSample (channel, n)));
                });
                juce::AudioBuffer<float> empty (layout.outputs, 0);
                engine.processor.processBlock (empty, engine.midi);
            }
            expectEngineStateFinite (engine.processor);
        }
    }
}

TEST (BadInput, ANoteTracksAtEveryRateFrom8kHzTo384kHz)
{
    for (double sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (sampleRate);
        HostedEngine engine (sampleRate, 1, 1);
        // 0.3 s is 2400 samples at 8 kHz but 115200 at 384 kHz; the note must be found within the
        // same time at both.
        const auto output = engine.run (static_cast<long> (sampleRate * 0.3), 512, sine (146.8, 0.3, sampleRate));
        EXPECT_NEAR (engine.trackedHz(), 146.8f, 0.3f);
        EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.1f);
    }
}
