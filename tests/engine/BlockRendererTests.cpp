/*
 * Checks the renderer's output and its published pitch against values worked out independently,
 * down to exact float equality where the arithmetic allows it. HostedEngine plays functions of the
 * sample position through the processor, in blocks or one sample at a time, and callbacks read the
 * level, envelope, hold counter, glide and tracker as the run goes on. Some tests write those
 * fields directly to set up a moment that a signal would hardly reach. Settings are made before
 * prepare so that a run starts at them; a change made without prepare is ramped.
 */
#include "EngineHost.h"
#include "processor/ParameterIds.h"

#include <cstring>
#include <limits>

namespace parameterIds = brassling::parameterIds;

// The renderer as a host sees it: what comes out of the buffer and what the
// engine publishes, sample by sample where timing matters.

using namespace brassling::test;

namespace
{
    constexpr double rate = 48000.0;

    // Samples left in a glide's ramp.
    int remainingSteps (juce::SmoothedValue<double> glide)
    {
        // The glide arrives by value, so running it to its end here leaves the engine's own glide
        // where it was. A finished glide gives 0.
        int steps = 0;
        while (glide.isSmoothing())
        {
            glide.getNextValue();
            ++steps;
        }
        return steps;
    }

    float gateThresholdOf (float gateDb)
    {
        // Decibels to amplitude: -20 dB gives 0.1 and -55 dB about 0.00178. It is worked out in
        // float because the exact-gate test needs the very value the engine compares with, not one
        // a rounding step away.
        return std::pow (10.0f, gateDb * 0.05f);
    }
}

TEST (BlockRenderer, MixZeroGivesTheDryInputExactlyInEveryLayout)
{
    struct Layout
    {
        int inputs, outputs;
        const char* name;
    };

    for (const auto& layout : { Layout { 1, 1, "mono" }, Layout { 1, 2, "mono to stereo" }, Layout { 2, 2, "stereo" } })
    {
        SCOPED_TRACE (layout.name);
        HostedEngine engine (rate, layout.inputs, layout.outputs);
        engine.set (parameterIds::mix, 0.0f);
        engine.set (parameterIds::ensemble, 1.0f);
        // The output is compared from sample 0 on, so the mix must already stand at 0 and not be
        // ramping down to it.
        engine.prepare();

        const auto guitar = sine (196.0, 0.3, rate);
        // With a mono input the host's second channel is scratch; it is never read.
        const Signal second = layout.inputs == 1 ? Signal ([] (long) { return std::numeric_limits<float>::quiet_NaN(); })
                                                 : sine (523.0, 0.7, rate);
        // At mix 0 the brass leaves no trace in the output, so the published pitch is the only
        // sign that the engine was playing; without it an idle engine would pass too.
        bool sounded = false;
        const auto output = engine.run (
            24000, 480, guitar, [&] (const juce::AudioBuffer<float>&, long) { sounded = sounded || engine.trackedHz() > 0.0f; }, second);
        ASSERT_TRUE (sounded) << "the brass must have been playing underneath";

        for (int n = 0; n < output.getNumSamples(); ++n)
        {
            ASSERT_EQ (output.getSample (0, n), guitar (n)) << n;
            if (layout.outputs == 2)
            {
                // With a mono input both outputs carry the first channel. Had the scratch channel
                // been read, its NaN would fail this comparison.
                ASSERT_EQ (output.getSample (1, n), layout.inputs == 2 ? second (n) : guitar (n)) << n;
            }
        }
    }
}

TEST (BlockRenderer, AGuitarBelowTheGateOnlyPassesScaledByOneMinusMix)
{
    HostedEngine engine (rate, 1, 1);
    engine.set (parameterIds::gate, -20.0f);
    engine.set (parameterIds::input, -12.0f);
    engine.set (parameterIds::mix, 37.0f);
    engine.prepare();

    // 0.3 x -12 dB is about 0.075, under the gate's 0.1.
    const auto guitar = sine (220.0, 0.3, rate);
    // Checked at the end of each block: a level that never passes the gate must neither publish a
    // pitch nor open the envelope.
    const auto output = engine.run (48000, 512, guitar, [&] (const juce::AudioBuffer<float>&, long) {
        ASSERT_EQ (engine.trackedHz(), 0.0f);
        ASSERT_EQ (engine.processor.envelope, 0.0f);
    });

    const float mixFraction = 37.0f * 0.01f;
    for (int n = 0; n < output.getNumSamples(); ++n)
    {
        const float dry = guitar (n);
        // This is (wet - dry) x mix + dry with a wet signal of 0. It equals dry x 0.63 on paper,
        // but that form may round differently, and the comparison is exact.
        ASSERT_EQ (output.getSample (0, n), (0.0f - dry) * mixFraction + dry) << n;
    }
}

TEST (BlockRenderer, MixFullGivesTheSaturatedVoicesAlone)
{
    // The output of one sample against the voice bank run on a copy of the
    // voices' state, driven and saturated: drive = envelope x 0.5 x level
    // gain / (1 + 0.65 x ensemble), wet = tanh (drive x voice sum).
    HostedEngine engine (rate);
    engine.set (parameterIds::ensemble, 1.0f);
    engine.set (parameterIds::level, 3.0f);
    engine.set (parameterIds::brightness, 0.8f);
    engine.prepare();
    const auto guitar = sine (311.0, 0.35, rate);
    // Half a second of the note first, so that the envelope is open and the pitch found before
    // single samples are compared.
    engine.run (24000, 512, guitar);

    auto& processor = engine.processor;
    // A second processor used only as a voice bank; it is never given a block, so its phases and
    // weights are just what the loop copies in.
    BrasslingGuitar voices;
    voices.prepareToPlay (rate, 512);

    for (int sample = 0; sample < 300; ++sample)
    {
        // The phases are copied before the sample because rendering moves them on. Pitch, envelope
        // and weights are read after it, since those are the values this sample was rendered with;
        // blocks of one sample make both possible.
        std::copy (std::begin (processor.voicePhase), std::end (processor.voicePhase), std::begin (voices.voicePhase));
        const auto output = engine.run (1, 1, guitar);
        // Weights as this sample left them: an accepted estimate refreshes them first.
        std::memcpy (voices.formantWeight, processor.formantWeight, sizeof (voices.formantWeight));

        const auto sums = voices.renderVoices (processor.glideHz.getCurrentValue(), processor.envelope, 0.8f, 1.0f);
        // At full envelope this is 0.5 x 1.4125 / 1.65, about 0.43: 3 dB is a factor of 1.4125,
        // and 1.65 is 1 + 0.65 with the ensemble at 1.
        const float drive = processor.envelope * 0.5f * std::pow (10.0f, 3.0f * 0.05f) / 1.65f;
        ASSERT_GT (processor.envelope, 0.3f);
        ASSERT_NEAR (output.getSample (0, 0), std::tanh (drive * sums.left), 2e-7f) << sample;
        ASSERT_NEAR (output.getSample (1, 0), std::tanh (drive * sums.right), 2e-7f) << sample;
    }
}

TEST (BlockRenderer, LevelFollowerRisesIn3msAndFallsIn45ms)
{
    HostedEngine engine (rate, 1, 1);
    engine.set (parameterIds::input, 0.0f);
    engine.prepare();
    auto& processor = engine.processor;
    const float dc = 0.5f;

    // 144 samples are 3 ms at 48 kHz, one time constant, so the level has covered 63.2 % of the
    // way: about 0.316 of 0.5.
    engine.run (144, 144, [&] (long) { return dc; });
    EXPECT_NEAR (processor.inputLevel, dc * (1.0 - std::exp (-1.0)), 0.002);

    engine.run (48000, 512, [&] (long) { return dc; });
    EXPECT_NEAR (processor.inputLevel, dc, 1e-5); // single precision stalls a few float steps short
    const float settled = processor.inputLevel;

    // 2160 samples are 45 ms, one time constant of the fall, which leaves 36.8 % of the settled
    // level, about 0.184.
    engine.run (2160, 512, silence());
    EXPECT_NEAR (processor.inputLevel, settled * std::exp (-1.0), 0.002);
}

TEST (BlockRenderer, EnvelopeFollowsTheSquareRootOfFourTimesTheLevelUpToOne)
{
    struct Note
    {
        float amplitude;
        const char* name;
    };

    for (const auto& note : { Note { 0.01f, "quiet" }, Note { 0.04f, "moderate" }, Note { 0.5f, "loud" } })
    {
        SCOPED_TRACE (note.name);
        HostedEngine engine (rate, 1, 1);
        engine.set (parameterIds::input, 0.0f);
        engine.prepare();
        auto& processor = engine.processor;

        float highest = 0.0f;
        // The highest envelope is taken at block ends, every 256 samples, to show that it does not
        // pass 1 on the way up either.
        engine.run (48000, 256, sine (220.0, note.amplitude, rate), [&] (const juce::AudioBuffer<float>&, long) { highest = std::max (highest, processor.envelope); });

        ASSERT_GT (engine.trackedHz(), 0.0f);
        // A level of 0.01 gives 0.2 and one of 0.04 gives 0.4; from 0.25 upwards the target stays
        // at 1.
        const float target = std::min (1.0f, std::sqrt (4.0f * processor.inputLevel));
        EXPECT_NEAR (processor.envelope, target, 0.03f * target);
        EXPECT_LE (highest, 1.0f);
    }
}

TEST (BlockRenderer, ReleasedNoteEndsInExactSilenceAndReadsZeroWhileStillAudible)
{
    HostedEngine engine (rate);
    const long noteLength = 24000;
    const auto note = sine (196.0, 0.3, rate);
    const Signal noteThenSilence = [&] (long n) { return n < noteLength ? note (n) : 0.0f; };

    bool trackedDuringNote = false;
    bool audibleWhileReadingZero = false;
    long lastAudibleSample = -1;

    const auto output = engine.run (96000, 256, noteThenSilence, [&] (const juce::AudioBuffer<float>& block, long start) {
        const bool audible = block.getMagnitude (0, block.getNumSamples()) > 0.0f;
        // Only blocks that lie wholly inside the note count. The note ends at 24000, in the middle
        // of the block from 23808 to 24064, which neither this check nor the next one uses.
        if (start + block.getNumSamples() <= noteLength && std::abs (engine.trackedHz() - 196.0f) < 1.0f)
            trackedDuringNote = true;
        // The readout falls to 0 when the note goes off, while the envelope is still fading: this
        // needs one block that shows both at once.
        if (start >= noteLength && audible && engine.trackedHz() == 0.0f && engine.processor.envelope > 1e-3f)
            audibleWhileReadingZero = true;
        // This keeps the start of the last block with sound, not the last sounding sample, which
        // is why the silence check below begins 256 samples later.
        if (audible)
            lastAudibleSample = start;
    });

    EXPECT_TRUE (trackedDuringNote);
    EXPECT_TRUE (audibleWhileReadingZero);

    // The envelope snaps to exactly 0 below 1e-7; from then on the wet signal is exactly 0.
    ASSERT_GT (lastAudibleSample, noteLength);
    // Leaves at least 0.2 s of silence to check. With a 55 ms time constant, a fall from 1 to 1e-7
    // takes about 16.1 time constants, some 42600 samples, so a note ending near 24000 has room to
    // fade and snap to 0.
    ASSERT_LT (lastAudibleSample, 96000 - 9600);
    EXPECT_EQ (engine.processor.envelope, 0.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = static_cast<int> (lastAudibleSample) + 256; n < output.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (channel, n), 0.0f) << n;
}

TEST (BlockRenderer, ALevelExactlyAtTheGateCountsAsBelowIt)
{
    // The engine is placed just before an analysis with a ring holding a
    // 330 Hz tone, a hold still running and a level on or just over the
    // gate; a DC input keeps the followed level exactly where it is.
    for (bool overTheGate : { false, true })
    {
        SCOPED_TRACE (overTheGate ? "one float step over the gate" : "exactly at the gate");
        HostedEngine engine (rate, 1, 1);
        engine.set (parameterIds::input, 0.0f);
        engine.prepare();

        auto& processor = engine.processor;
        auto& tracker = processor.tracker;
        const float gate = gateThresholdOf (-55.0f);
        // The next float above the gate is the smallest level that can count as over it, so the
        // two cases differ by a single rounding step.
        const float level = overTheGate ? std::nextafter (gate, 1.0f) : gate;

        for (int i = 0; i < PitchTracker::ringLength; ++i)
            tracker.ring[i] = static_cast<float> (0.5 * std::sin (twoPi * 330.0 * i / tracker.analysisRate));
        tracker.filled = PitchTracker::ringLength;
        // One short of a full hop of 64, and the decimation counter below is one short of a full
        // decimated sample, so the single input sample that follows completes both and sets off
        // the analysis.
        tracker.hopCount = 63;
        tracker.decimationCount = tracker.decimation - 1;
        // The follower moves by a share of the difference between input and level. With both equal
        // and the gain at 0 dB that difference is 0, so the level stays on this exact float.
        processor.inputLevel = level;
        processor.holdCounter = 100;

        engine.run (1, 1, [&] (long) { return level; });

        // Shows that the estimate was really made and then judged; otherwise the rejected case
        // would pass without any analysis.
        ASSERT_EQ (tracker.hopCount, 0) << "the analysis ran";
        ASSERT_NEAR (tracker.detectedHz, 330.0, 1.0);
        ASSERT_EQ (processor.inputLevel, level);

        if (overTheGate)
        {
            EXPECT_EQ (processor.glideHz.getTargetValue(), tracker.detectedHz);
            // An accepted estimate sets the counter to 0 and the same sample counts it to 1; a
            // rejected one lets it go from 100 to 101.
            EXPECT_EQ (processor.holdCounter, 1);
            // The hold was running, so the pitch glides: one step of (330 - 220) / 576, about 0.19
            // Hz, already lifts it above the reset pitch.
            EXPECT_GT (engine.trackedHz(), 220.0f);
        }
        else
        {
            // Rejected: nothing changes, the hold goes on counting and the note is off.
            EXPECT_EQ (processor.glideHz.getTargetValue(), 220.0);
            EXPECT_EQ (processor.holdCounter, 101);
            EXPECT_EQ (engine.trackedHz(), 0.0f);
        }
    }
}

TEST (BlockRenderer, HoldRunsOutAfterItsLengthEvenWithTheLevelAboveTheGate)
{
    // A note, then a steady DC level well over the gate: loud, but no pitch.
    HostedEngine engine (rate, 1, 1);
    const long switchAt = 19200;
    const auto note = sine (220.0, 0.3, rate);
    const Signal noteThenDc = [&] (long n) { return n < switchAt ? note (n) : 0.3f; };

    auto& processor = engine.processor;
    const float gate = gateThresholdOf (-55.0f);
    long lastAcceptance = -1;
    long noteOff = -1;
    float envelopeAtNoteOff = 0.0f, envelopeLater = 0.0f;

    engine.runEachSample (96000, noteThenDc, [&] (long n) {
        // A counter of 1 marks the sample on which an estimate was accepted. Later ones overwrite
        // the position, so the last acceptance remains at the end.
        if (processor.holdCounter == 1)
            lastAcceptance = n;
        // The readout is also 0 before the first pitch is found, so only samples after the switch
        // can count as the note going off.
        if (n >= switchAt && noteOff < 0 && engine.trackedHz() == 0.0f)
        {
            noteOff = n;
            EXPECT_GT (processor.inputLevel, 10.0f * gate);
        }
        if (noteOff == n)
            envelopeAtNoteOff = processor.envelope;
        if (noteOff >= 0 && n == noteOff + 2640)
            envelopeLater = processor.envelope;
        if (noteOff >= 0)
        {
            ASSERT_EQ (engine.trackedHz(), 0.0f) << n;
        }
    });

    // The ring still holds part of the tone when the DC begins, so estimates go on being accepted
    // for a while and the hold must be timed from the last of them, not from the switch.
    ASSERT_GT (lastAcceptance, switchAt);
    // The envelope falls with its 55 ms time constant (2640 samples) once the note is off.
    ASSERT_GT (envelopeAtNoteOff, 0.1f);
    EXPECT_NEAR (envelopeLater / envelopeAtNoteOff, std::exp (-1.0), 0.005);
    // The counter already reads 1 on the accepting sample, hence the - 1. A hold of 100 after an
    // acceptance at 20000 would read 100 at sample 20099.
    EXPECT_EQ (noteOff, lastAcceptance + processor.holdLength - 1);
    // The counter stops at the hold's length instead of running on for the rest of the signal.
    EXPECT_EQ (processor.holdCounter, processor.holdLength);
    EXPECT_GT (processor.inputLevel, 10.0f * gate);
    EXPECT_EQ (processor.envelope, 0.0f);
}

TEST (BlockRenderer, FirstPitchAfterResetJumpsAndANewPitchWithinTheHoldGlides)
{
    HostedEngine engine (rate, 1, 1);
    auto& processor = engine.processor;
    const long switchAt = 14400;
    const Signal lowThenHigh = [&] (long n) {
        // Phase-continuous change from 330 Hz to 440 Hz: no gap, the hold never runs out.
        const double t = static_cast<double> (n) / rate;
        const double switchTime = static_cast<double> (switchAt) / rate;
        const double cycles = n < switchAt ? 330.0 * t : 330.0 * switchTime + 440.0 * (t - switchTime);
        return static_cast<float> (0.3 * std::sin (twoPi * cycles));
    };

    // Never plays; it only works out the weights for a given pitch, to be compared byte for byte
    // with the engine's.
    BrasslingGuitar weightsOf;
    long firstSound = -1;
    int newPitches = 0;
    int glidingSamples = 0;
    double previousPitch = processor.glideHz.getCurrentValue();
    double previousTarget = processor.glideHz.getTargetValue();

    engine.runEachSample (28800, lowThenHigh, [&] (long n) {
        const auto& glide = processor.glideHz;
        const double pitch = glide.getCurrentValue();

        // The formant weights belong to the detected pitch, not to the gliding one.
        auto expectWeightsOfTheDetectedPitch = [&] {
            weightsOf.refreshFormantWeights (processor.tracker.detectedHz);
            EXPECT_EQ (std::memcmp (processor.formantWeight, weightsOf.formantWeight, sizeof (weightsOf.formantWeight)), 0);
        };

        if (firstSound < 0 && engine.trackedHz() > 0.0f)
        {
            expectWeightsOfTheDetectedPitch();
            // The reset pitch of 220 Hz is never heard: the first estimate is jumped to.
            firstSound = n;
            EXPECT_EQ (processor.holdCounter, 1);
            EXPECT_EQ (pitch, processor.tracker.detectedHz);
            EXPECT_FALSE (glide.isSmoothing());
            EXPECT_EQ (engine.trackedHz(), static_cast<float> (processor.tracker.detectedHz));
        }
        else if (processor.holdCounter == 1 && glide.getTargetValue() != previousTarget)
        {
            // A different pitch within the hold: a fresh glide of the full
            // 576 steps from wherever the pitch was, one step taken.
            ++newPitches;
            expectWeightsOfTheDetectedPitch();
            // The glide aims at the new estimate and has taken one of its 576 steps (12 ms at 48
            // kHz). From 330 Hz towards 440 Hz that step would be 110 / 576, about 0.19 Hz.
            EXPECT_EQ (glide.getTargetValue(), processor.tracker.detectedHz);
            EXPECT_NEAR (pitch, previousPitch + (glide.getTargetValue() - previousPitch) / 576.0, 1e-9);
            EXPECT_EQ (remainingSteps (glide), 575);
        }

        // The bounds lie 5 Hz inside both notes, so small differences between estimates of a
        // steady tone are not taken for gliding.
        if (n > switchAt && engine.trackedHz() > 335.0f && engine.trackedHz() < 435.0f)
            ++glidingSamples;

        // Stored last, so that the checks above compare this sample with the one before it.
        previousPitch = pitch;
        previousTarget = glide.getTargetValue();
    });

    // Positions count from 0, so 2047 is the 2048th sample.
    EXPECT_EQ (firstSound, 2047) << "the first analysis fills the ring of 512 x 4 samples";
    // The ring takes 2048 samples to refill but is analysed every 256, so some estimates see both
    // tones and the pitch moves in more than one stage.
    EXPECT_GE (newPitches, 2);
    EXPECT_GT (glidingSamples, 100) << "the change to 440 Hz is glided, not jumped";
    EXPECT_NEAR (engine.trackedHz(), 440.0f, 1.0f);
}

TEST (BlockRenderer, TheSamePitchDetectedAgainLeavesARunningGlideAlone)
{
    // 187.5 Hz at 48 kHz repeats every 256 samples, one hop: once the filter
    // has settled every analysis sees the same ring and gives the same pitch.
    HostedEngine engine (rate, 1, 1);
    // Reducing n first makes each period the same 256 floats; a sine of the growing position would
    // round differently from one period to the next.
    const Signal periodic = [] (long n) { return static_cast<float> (0.3 * std::sin (twoPi * static_cast<double> (n % 256) / 256.0)); };

    std::vector<double> detected;
    engine.run (48000, 256, periodic, [&] (const juce::AudioBuffer<float>&, long) { detected.push_back (engine.processor.tracker.detectedHz); });
    const double repeatedHz = detected.back();
    ASSERT_NEAR (repeatedHz, 187.5, 0.1);
    for (size_t i = detected.size() - 20; i < detected.size(); ++i)
        ASSERT_EQ (detected[i], repeatedHz) << i;

    // A glide in progress towards a pitch one float step above the repeated
    // one: equal within the tolerance, so the next estimate must not restart it.
    auto& glide = engine.processor.glideHz;
    // The values are doubles, so this step is only about 2.8e-14 Hz: unequal to a plain
    // comparison, equal within a tolerance.
    const double target = std::nextafter (repeatedHz, 1000.0);
    glide.setCurrentAndTargetValue (150.0);
    glide.setTargetValue (target);
    ASSERT_EQ (remainingSteps (glide), 576);

    // 48000 is 187 x 256 + 128, so this run begins half way through a hop and holds one analysis,
    // at its 128th sample. The hold counter then ends at 129 if the estimate is accepted and at
    // 385 if it is not.
    engine.run (256, 256, periodic);

    EXPECT_EQ (engine.processor.tracker.detectedHz, repeatedHz);
    EXPECT_LE (engine.processor.holdCounter, 256) << "the estimate was accepted in this block";
    EXPECT_EQ (glide.getTargetValue(), target);
    // 320 steps are left. A glide restarted by the estimate at the 128th sample would have 447
    // left.
    EXPECT_EQ (remainingSteps (glide), 576 - 256);
}

TEST (BlockRenderer, FirstAnalysisComesAfter512DecimatedSamplesAfterEveryReset)
{
    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        HostedEngine engine (sampleRate, 1, 1);
        auto& processor = engine.processor;
        // The position, counted from 0, of the sample that fills the ring: with a decimation of 4,
        // as at 48 kHz, it is 2048 - 1 = 2047.
        const long firstAnalysis = 512L * processor.tracker.decimation - 1;

        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE (pass == 0 ? "after prepare" : "after a reset in the middle of a note");
            // Positions go on counting across a reset, so the second pass has to be measured from
            // its own start.
            const long start = engine.samplesSoFar;
            long accepted = -1;
            engine.runEachSample (firstAnalysis + 2, sine (220.0, 0.3, sampleRate), [&] (long n) {
                // The second pass also relies on the reset putting the detected pitch back to 0; a
                // value left from the first pass would be taken for an acceptance at position 0.
                if (accepted < 0 && processor.tracker.detectedHz > 0.0)
                    accepted = n - start;
            });

            EXPECT_EQ (accepted, firstAnalysis);
            EXPECT_EQ (processor.tracker.filled, 512);
            // The run goes one sample past the analysis, so the counter has moved from 1 to 2.
            EXPECT_EQ (processor.holdCounter, 2);
            EXPECT_NEAR (engine.trackedHz(), 220.0f, 0.5f);

            processor.reset();
        }
    }
}

TEST (BlockRenderer, MonoOutputCarriesTheMeanOfTheTwoSaturatedSums)
{
    HostedEngine mono (rate, 1, 1);
    HostedEngine stereo (rate, 2, 2);
    for (auto* engine : { &mono, &stereo })
    {
        engine->set (parameterIds::ensemble, 1.0f);
        engine->set (parameterIds::level, 6.0f);
        engine->prepare();
    }

    const auto guitar = sine (247.0, 0.4, rate);
    const auto monoOut = mono.run (24000, 512, guitar);
    const auto stereoOut = stereo.run (24000, 512, guitar);

    int differingSides = 0;
    for (int n = 0; n < 24000; ++n)
    {
        const float left = stereoOut.getSample (0, n);
        const float right = stereoOut.getSample (1, n);
        differingSides += std::abs (left - right) > 1e-3f ? 1 : 0;
        // Each side is saturated before the mean is taken: sides of 0.4 and 0.2 give 0.3.
        // Saturating the mean of the voice sums would give another value.
        ASSERT_NEAR (monoOut.getSample (0, n), (left + right) * 0.5f, 1e-6f) << n;
    }
    // With equal sides the mean would equal either one and the check above would prove little.
    EXPECT_GT (differingSides, 1000) << "the ensemble spreads the voices, so the sides differ";
}

TEST (BlockRenderer, OnlyTheFirstChannelIsAnalysed)
{
    // Two stereo runs with the same first channel and very different second
    // channels: the engine does exactly the same; the second channel is dry only.
    HostedEngine quietRight (rate, 2, 2);
    HostedEngine loudRight (rate, 2, 2);
    const auto guitar = sine (165.0, 0.3, rate);
    const auto loud = sine (900.0, 0.9, rate);

    std::vector<float> quietTracked, loudTracked;
    const auto quietOut = quietRight.run (
        24000, 256, guitar, [&] (const juce::AudioBuffer<float>&, long) { quietTracked.push_back (quietRight.trackedHz()); }, silence());
    const auto loudOut = loudRight.run (
        24000, 256, guitar, [&] (const juce::AudioBuffer<float>&, long) { loudTracked.push_back (loudRight.trackedHz()); }, loud);

    EXPECT_EQ (quietTracked, loudTracked);
    EXPECT_NEAR (quietTracked.back(), 165.0f, 0.5f);
    // Only the first output is compared. The second has a different dry signal in each run, and
    // that can change the rounding of the mix even when the wet part is the same.
    for (int n = 0; n < 24000; ++n)
        ASSERT_EQ (quietOut.getSample (0, n), loudOut.getSample (0, n)) << n;
}

TEST (BlockRenderer, ABlockOfZeroSamplesOnlySetsTheParameterTargets)
{
    HostedEngine engine (rate);
    engine.run (12000, 512, sine (220.0, 0.3, rate));
    auto& processor = engine.processor;

    // A copy by value, so it keeps the tracker's counters and filter state as they were before the
    // empty block.
    const auto trackerBefore = processor.tracker;
    const double phasesBefore[3] = { processor.voicePhase[0], processor.voicePhase[1], processor.voicePhase[2] };
    const double pitchBefore = processor.glideHz.getCurrentValue();
    const float envelopeBefore = processor.envelope;
    const float levelBefore = processor.inputLevel;
    const float trackedBefore = engine.trackedHz();
    const int holdBefore = processor.holdCounter;

    // Set without prepare, so the new value has to come in as a ramp, and the empty block may fix
    // its target but not take a step.
    engine.set (parameterIds::mix, 25.0f);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, engine.midi);

    EXPECT_EQ (processor.smoothedMix.getTargetValue(), 25.0f);
    EXPECT_EQ (processor.smoothedMix.getCurrentValue(), 100.0f) << "no ramp advanced";
    EXPECT_EQ (processor.glideHz.getCurrentValue(), pitchBefore);
    EXPECT_EQ (processor.envelope, envelopeBefore);
    EXPECT_EQ (processor.inputLevel, levelBefore);
    EXPECT_EQ (processor.holdCounter, holdBefore);
    EXPECT_EQ (engine.trackedHz(), trackedBefore);
    for (int voice = 0; voice < 3; ++voice)
        EXPECT_EQ (processor.voicePhase[voice], phasesBefore[voice]);
    EXPECT_EQ (processor.tracker.writePos, trackerBefore.writePos);
    EXPECT_EQ (processor.tracker.decimationCount, trackerBefore.decimationCount);
    EXPECT_EQ (processor.tracker.hopCount, trackerBefore.hopCount);
    EXPECT_EQ (processor.tracker.preFilterState2, trackerBefore.preFilterState2);

    // The next sample takes the first step of the new ramp: 960 steps from 100 to 25.
    engine.run (1, 1, sine (220.0, 0.3, rate));
    // One step is 75 / 960 = 0.078125, so the mix reads 99.921875 after a single sample.
    EXPECT_FLOAT_EQ (processor.smoothedMix.getCurrentValue(), 100.0f - 75.0f / 960.0f);
}

TEST (BlockRenderer, ABufferWithNoChannelsIsLeftAloneAndPlaybackGoesOn)
{
    HostedEngine engine (rate);
    engine.run (12000, 512, sine (220.0, 0.3, rate));

    juce::AudioBuffer<float> noChannels (0, 512);
    // The buffer claims 512 samples but has no channel to read or write, so the renderer must not
    // ask it for a channel pointer.
    engine.processor.processBlock (noChannels, engine.midi);

    const auto output = engine.run (4800, 512, sine (220.0, 0.3, rate));
    EXPECT_NEAR (engine.trackedHz(), 220.0f, 0.5f);
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < output.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, n)));
}
