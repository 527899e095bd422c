#include "ChannelLayouts.h"
#include "ReferenceEngine.h"

#include "processor/BrasslingGuitar.h"
#include "processor/PitchAnalysis.h"
#include "processor/PitchTracker.h"
#include "processor/VoiceBankLanes.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace brassling::test;

namespace parameterIds = brassling::parameterIds;

// The plug-in's engine against the straightforward reference model: the same
// input, parameters and block sizes must give the same output bits, the same
// published pitch and the same engine state. Any speed-up of the engine that
// changes one rounding anywhere shows up here.

namespace
{
    template <typename T>
    bool sameBits (T a, T b)
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    template <typename T>
    std::string describe (T a, T b)
    {
        std::ostringstream text;
        text.precision (std::numeric_limits<T>::max_digits10);
        text << a << " vs reference " << b;
        return text.str();
    }

    // ---- input signal ---------------------------------------------------------

    // A guitar-like line with everything the engine must get right: silence
    // (zeros of both signs),
    // plucked notes with a slide and a jump, a bad sample or two in the middle
    // of a note, a denormal, noise, a low and a high note, and a tail below the
    // gate. Channel 1 carries a different signal so the dry right path shows.
    struct TestSignal
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    double pluck (double secondsIntoNote, double peak, double decaySeconds)
    {
        const double attack = std::min (1.0, secondsIntoNote / 0.005);
        return peak * attack * std::exp (-secondsIntoNote / decaySeconds);
    }

    TestSignal makeSignal (double sampleRate, double seconds)
    {
        const int length = static_cast<int> (sampleRate * seconds);
        TestSignal signal { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };

        std::mt19937 noise (1234);
        std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
        double phase = 0.0;
        double rightPhase = 0.0;

        for (int n = 0; n < length; ++n)
        {
            const double t = n / sampleRate;
            double hz = 0.0;
            double amplitude = 0.0;

            if (t >= 0.05 && t < 0.7)
            {
                hz = t < 0.3 ? 220.0 : (t < 0.35 ? 220.0 + (t - 0.3) / 0.05 * 27.0 : (t < 0.5 ? 247.0 : 196.0));
                amplitude = pluck (t - 0.05, 0.5, 0.8);
            }
            else if (t >= 1.0 && t < 1.35)
            {
                hz = 82.41;
                amplitude = pluck (t - 1.0, 0.6, 0.5);
            }
            else if (t >= 1.35 && t < 1.55)
            {
                hz = 880.0;
                amplitude = pluck (t - 1.35, 0.3, 0.4);
            }
            else if (t >= 1.55)
            {
                hz = 330.0;
                amplitude = 1e-4;
            }

            phase += hz / sampleRate;
            phase -= std::floor (phase);
            const double turn = 6.283185307179586 * phase;
            double value = amplitude * (std::sin (turn) + 0.4 * std::sin (2.0 * turn) + 0.2 * std::sin (3.0 * turn));

            if (t >= 0.9 && t < 1.0)
                value = uniform (noise);

            // Silence holds zeros of both signs.
            if (value == 0.0 && n % 2 == 1)
                value = -0.0;

            signal.left[static_cast<size_t> (n)] = static_cast<float> (value);

            rightPhase += 330.0 / sampleRate;
            rightPhase -= std::floor (rightPhase);
            signal.right[static_cast<size_t> (n)] = static_cast<float> (0.25 * std::sin (6.283185307179586 * rightPhase) - 0.5 * value);
        }

        const auto at = [&] (double t) { return static_cast<size_t> (t * sampleRate); };
        signal.left[at (0.4)] = std::numeric_limits<float>::quiet_NaN();
        signal.left[at (0.4) + 7] = std::numeric_limits<float>::infinity();
        signal.left[at (0.45)] = -std::numeric_limits<float>::infinity();
        signal.left[at (0.75)] = 1e-40f;
        signal.right[at (0.42)] = std::numeric_limits<float>::quiet_NaN();
        return signal;
    }

    // ---- parameter automation -------------------------------------------------

    enum class Ensemble
    {
        off,
        on,
        toggled
    };

    struct Automation
    {
        const char* id;
        float values[4];
    };

    // Each event moves one parameter; the five take turns, so every ramp runs
    // while the others are settled and some run together.
    const Automation automations[] = {
        { parameterIds::input, { 30.0f, -12.0f, 12.5f, 6.0f } },
        { parameterIds::gate, { -20.0f, -80.0f, -40.0f, -55.0f } },
        { parameterIds::brightness, { 1.0f, 0.0f, 0.3f, 0.65f } },
        { parameterIds::mix, { 0.0f, 50.0f, 73.21f, 100.0f } },
        { parameterIds::level, { 6.0f, -36.0f, 0.0f, -6.0f } },
    };

    constexpr double eventSpacingSeconds = 0.06;

    void setParameter (BrasslingGuitar& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool ensembleOnAt (Ensemble mode, double seconds)
    {
        if (mode != Ensemble::toggled)
            return mode == Ensemble::on;

        // On, off and on again, each switch landing inside a note.
        return (seconds >= 0.3 && seconds < 0.62) || seconds >= 1.1;
    }

    ReferenceParameters parametersOf (const BrasslingGuitar& processor)
    {
        return { processor.inputParam->load(), processor.gateParam->load(), processor.brightnessParam->load(),
                 processor.mixParam->load(), processor.levelParam->load(), processor.ensembleParam->load() };
    }

    // ---- layouts and block sizes ----------------------------------------------

    enum class Layout
    {
        mono,
        monoToStereo,
        stereo
    };

    juce::AudioProcessor::BusesLayout busesFor (Layout layout)
    {
        return brassling::test::layoutOf (layout == Layout::stereo ? 2 : 1, layout == Layout::mono ? 1 : 2);
    }

    // A size of -1 stands for a buffer with no channels at all.
    constexpr int noChannels = -1;
    const std::vector<int> mixedBlocks = { 0, 1, 13, 64, 512, 4096, 7, noChannels, 300, 0, 2 };

    struct Scenario
    {
        double sampleRate;
        Layout layout;
        Ensemble ensemble;
        std::vector<int> blockSizes; // used in turn, over and over
    };

    std::string nameOf (const Scenario& scenario)
    {
        static const char* layouts[] = { "mono", "mono->stereo", "stereo" };
        static const char* ensembles[] = { "ensemble off", "ensemble on", "ensemble toggled" };
        std::ostringstream text;
        text << scenario.sampleRate << " Hz, " << layouts[static_cast<int> (scenario.layout)] << ", "
             << ensembles[static_cast<int> (scenario.ensemble)] << ", blocks";
        for (const auto size : scenario.blockSizes)
            text << ' ' << size;
        return text.str();
    }

    std::vector<Scenario> allScenarios()
    {
        const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0 };
        const Layout layouts[] = { Layout::mono, Layout::monoToStereo, Layout::stereo };
        const Ensemble ensembles[] = { Ensemble::off, Ensemble::on, Ensemble::toggled };
        const std::vector<int> patterns[] = { { 1 }, { 13 }, { 64 }, { 512 }, { 4096 }, mixedBlocks };

        std::vector<Scenario> scenarios;
        int turn = 0;

        for (const auto rate : rates)
            for (const auto layout : layouts)
            {
                scenarios.push_back ({ rate, layout, ensembles[turn % 3], patterns[turn % 6] });
                ++turn;
            }

        // Every block size at the rate and layout the engine is tuned for.
        for (const auto& pattern : patterns)
            scenarios.push_back ({ 48000.0, Layout::stereo, Ensemble::toggled, pattern });

        return scenarios;
    }

    // ---- comparing the engine's state -----------------------------------------

    // The same value, target and ramping state, to the bit.
    template <typename Value>
    bool sameRamp (const juce::SmoothedValue<Value>& engine, const ReferenceRamp<Value>& reference)
    {
        return sameBits (engine.getCurrentValue(), reference.getCurrentValue()) && sameBits (engine.getTargetValue(), reference.getTargetValue())
               && engine.isSmoothing() == reference.isSmoothing();
    }

    std::string firstStateDifference (const BrasslingGuitar& engine, const ReferenceEngine& reference)
    {
        const auto& t = engine.tracker;
        const auto& r = reference.tracker;

        for (int i = 0; i < PitchTracker::ringLength; ++i)
            if (! sameBits (t.ring[i], r.ring[i]))
                return "ring[" + std::to_string (i) + "]: " + describe (t.ring[i], r.ring[i]);

        if (t.writePos != r.writePos || t.filled != r.filled || t.decimationCount != r.decimationCount || t.hopCount != r.hopCount)
            return "tracker counters";

        if (! sameBits (t.detectedHz, r.detectedHz))
            return "detectedHz: " + describe (t.detectedHz, r.detectedHz);
        if (! sameBits (t.preFilterState1, r.preFilterState1) || ! sameBits (t.preFilterState2, r.preFilterState2))
            return "pre-filter states";

        for (int voice = 0; voice < ReferenceEngine::numVoices; ++voice)
        {
            if (! sameBits (engine.voicePhase[voice], reference.voicePhase[voice]))
                return "voicePhase[" + std::to_string (voice) + "]: " + describe (engine.voicePhase[voice], reference.voicePhase[voice]);

            for (int h = 0; h < ReferenceEngine::numHarmonics; ++h)
                if (! sameBits (engine.formantWeight[voice][h], reference.formantWeight[voice][h]))
                    return "formantWeight";
        }

        if (! sameBits (engine.inputLevel, reference.inputLevel))
            return "inputLevel: " + describe (engine.inputLevel, reference.inputLevel);
        if (! sameBits (engine.envelope, reference.envelope))
            return "envelope: " + describe (engine.envelope, reference.envelope);
        if (engine.holdCounter != reference.holdCounter)
            return "holdCounter";

        if (! sameRamp (engine.glideHz, reference.glideHz))
            return "glideHz: " + describe (engine.glideHz.getCurrentValue(), reference.glideHz.getCurrentValue());

        const juce::SmoothedValue<float>* engineRamps[] = { &engine.smoothedInputDb, &engine.smoothedGateDb, &engine.smoothedBrightness,
                                                            &engine.smoothedMix, &engine.smoothedLevelDb, &engine.smoothedEnsemble };
        const ReferenceRamp<float>* referenceRamps[] = { &reference.smoothedInputDb, &reference.smoothedGateDb, &reference.smoothedBrightness,
                                                         &reference.smoothedMix, &reference.smoothedLevelDb, &reference.smoothedEnsemble };
        for (int i = 0; i < 6; ++i)
            if (! sameRamp (*engineRamps[i], *referenceRamps[i]))
                return "parameter ramp " + std::to_string (i) + ": " + describe (engineRamps[i]->getCurrentValue(), referenceRamps[i]->getCurrentValue());

        return {};
    }

    // ---- one scenario through both engines ------------------------------------

    constexpr double signalSeconds = 2.0;
    constexpr double stopSeconds = 0.55;

    // Renders the scenario through the plug-in and the reference; returns the
    // first difference, or an empty string when every bit agrees.
    std::string firstDifference (const Scenario& scenario)
    {
        const auto signal = makeSignal (scenario.sampleRate, signalSeconds);
        const int length = static_cast<int> (signal.left.size());
        const bool stereoOut = scenario.layout != Layout::mono;
        const int inputChannels = scenario.layout == Layout::stereo ? 2 : 1;

        BrasslingGuitar engine;
        if (! engine.setBusesLayout (busesFor (scenario.layout)))
            return "layout refused";

        setParameter (engine, parameterIds::ensemble, ensembleOnAt (scenario.ensemble, 0.0) ? 1.0f : 0.0f);
        engine.setRateAndBufferSizeDetails (scenario.sampleRate, 512);
        engine.prepareToPlay (scenario.sampleRate, 512);

        ReferenceEngine reference;
        reference.prepareToPlay (scenario.sampleRate, parametersOf (engine));

        if (engine.getTotalNumInputChannels() != inputChannels)
            return "input channel count";

        std::vector<float> referenceLeft (signal.left);
        std::vector<float> referenceRight (stereoOut ? (inputChannels > 1 ? signal.right : std::vector<float> (signal.right.size(), 0.5f))
                                                     : std::vector<float>());
        std::vector<float> referencePitch (static_cast<size_t> (length));

        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int position = 0;
        int eventsApplied = 0;
        bool stopped = false;

        for (size_t block = 0; position < length; ++block)
        {
            const int requested = scenario.blockSizes[block % scenario.blockSizes.size()];
            const bool channelless = requested == noChannels;
            const int size = channelless ? 64 : std::min (requested, length - position);
            const double seconds = position / scenario.sampleRate;

            for (; eventsApplied * eventSpacingSeconds <= seconds; ++eventsApplied)
            {
                const auto& automation = automations[eventsApplied % 5];
                setParameter (engine, automation.id, automation.values[(eventsApplied / 5) % 4]);
            }
            setParameter (engine, parameterIds::ensemble, ensembleOnAt (scenario.ensemble, seconds) ? 1.0f : 0.0f);

            // The host stops and restarts processing once, in the middle of
            // the first note and close after a parameter change.
            if (! stopped && seconds >= stopSeconds)
            {
                engine.reset();
                reference.reset();
                stopped = true;
            }

            const auto parameters = parametersOf (engine);

            if (channelless)
            {
                buffer.setSize (0, size, false, false, true);
                engine.processBlock (buffer, midi);
                reference.processBlock (nullptr, nullptr, size, inputChannels, parameters, nullptr);
            }
            else
            {
                // The host hands the plug-in channel 1 holding the right input,
                // or, with a mono input, whatever it likes: here a constant the
                // engine must ignore.
                buffer.setSize (stereoOut ? 2 : 1, size, false, false, true);
                buffer.copyFrom (0, 0, signal.left.data() + position, size);
                if (stereoOut)
                {
                    if (inputChannels > 1)
                        buffer.copyFrom (1, 0, signal.right.data() + position, size);
                    else
                        for (int i = 0; i < size; ++i)
                            buffer.setSample (1, i, 0.5f);
                }

                engine.processBlock (buffer, midi);
                reference.processBlock (referenceLeft.data() + position, stereoOut ? referenceRight.data() + position : nullptr,
                                        size, inputChannels, parameters, referencePitch.data() + position);

                for (int i = 0; i < size; ++i)
                {
                    const auto at = static_cast<size_t> (position + i);
                    const auto where = " at sample " + std::to_string (position + i);

                    if (! sameBits (buffer.getSample (0, i), referenceLeft[at]))
                        return "channel 0" + where + ": " + describe (buffer.getSample (0, i), referenceLeft[at]);
                    if (stereoOut && ! sameBits (buffer.getSample (1, i), referenceRight[at]))
                        return "channel 1" + where + ": " + describe (buffer.getSample (1, i), referenceRight[at]);
                }

                if (size > 0)
                {
                    const float pitch = engine.trackedHz.load();
                    const float expected = referencePitch[static_cast<size_t> (position + size - 1)];
                    if (! sameBits (pitch, expected))
                        return "trackedHz after sample " + std::to_string (position + size - 1) + ": " + describe (pitch, expected);
                }

                position += size;
            }

            const auto state = firstStateDifference (engine, reference);
            if (! state.empty())
                return state + " after the block ending at sample " + std::to_string (position);
        }

        return {};
    }
}

TEST (BitExactEngine, everyScenarioMatchesTheReferenceToTheBit)
{
    for (const auto& scenario : allScenarios())
    {
        SCOPED_TRACE (nameOf (scenario));
        EXPECT_EQ (firstDifference (scenario), "");
    }
}

// The scenarios above must really exercise the engine: a note is tracked,
// glides, is released and the wet signal is heard.
TEST (BitExactEngine, theScenarioSignalSoundsAndTracksNotes)
{
    const double sampleRate = 48000.0;
    const auto signal = makeSignal (sampleRate, signalSeconds);
    ReferenceEngine reference;
    reference.prepareToPlay (sampleRate, {});

    std::vector<float> left (signal.left);
    std::vector<float> pitch (left.size());
    reference.processBlock (left.data(), nullptr, static_cast<int> (left.size()), 1, {}, pitch.data());

    const auto pitchAt = [&] (double t) { return pitch[static_cast<size_t> (t * sampleRate)]; };
    EXPECT_NEAR (pitchAt (0.25), 220.0, 1.0);
    EXPECT_NEAR (pitchAt (0.45), 247.0, 1.5);
    EXPECT_NEAR (pitchAt (0.6), 196.0, 1.0);
    EXPECT_EQ (pitchAt (0.88), 0.0f);
    EXPECT_NEAR (pitchAt (1.2), 82.41, 0.5);
    EXPECT_NEAR (pitchAt (1.5), 880.0, 5.0);
    EXPECT_EQ (pitchAt (1.95), 0.0f);

    // Right after the bad samples the note goes on and nothing the engine
    // makes is non-finite.
    EXPECT_NEAR (pitchAt (0.46), 247.0, 1.5);
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (std::isfinite (signal.left[i]))
        {
            ASSERT_TRUE (std::isfinite (left[i])) << "sample " << i;
        }
    }
}

// ---- the pitch analysis alone ---------------------------------------------------

namespace
{
    // Every instruction set the engine can run on this processor.
    std::vector<VectorInstructions> availableInstructionSets()
    {
        std::vector<VectorInstructions> sets { VectorInstructions::baseline, VectorInstructions::best };
        if (processorHasAvx)
            sets.push_back (VectorInstructions::avx);
        return sets;
    }

    // Fills both trackers' rings with the same samples, oldest at writePos.
    template <typename Fill>
    void fillRings (PitchTracker& tracker, ReferenceTracker& reference, std::uint64_t writePos, Fill&& sampleAt)
    {
        for (int i = 0; i < PitchTracker::ringLength; ++i)
        {
            const auto slot = (writePos + static_cast<std::uint64_t> (i)) % PitchTracker::ringLength;
            const float value = sampleAt (i);
            tracker.ring[slot] = value;
            reference.ring[slot] = value;
        }

        tracker.writePos = reference.writePos = writePos;
        tracker.filled = reference.filled = PitchTracker::ringLength;
    }
}

TEST (BitExactAnalysis, detectedPitchMatchesTheReferenceOnSinesNoiseAndNearSilence)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    std::mt19937 random (99);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::uniform_int_distribution<int> position (0, PitchTracker::ringLength - 1);

    int detections = 0;
    int cases = 0;
    const auto instructionSets = availableInstructionSets();

    for (const auto rate : rates)
    {
        PitchTracker tracker;
        ReferenceTracker reference;
        tracker.prepare (rate);
        reference.prepare (rate);

        ASSERT_EQ (tracker.decimation, reference.decimation);
        ASSERT_EQ (tracker.minLag, reference.minLag);
        ASSERT_EQ (tracker.maxLag, reference.maxLag);
        ASSERT_TRUE (sameBits (tracker.analysisRate, reference.analysisRate));

        // The plug-in's own analysis, and the same with each instruction set.
        const auto check = [&] (const std::string& what, std::uint64_t writePos, auto&& sampleAt) {
            fillRings (tracker, reference, writePos, sampleAt);
            reference.analyse();
            ++cases;
            detections += reference.detectedHz > 0.0 ? 1 : 0;

            for (int run = 0; run <= static_cast<int> (instructionSets.size()); ++run)
            {
                tracker.detectedHz = -1.0;
                if (run == 0)
                    tracker.analyse();
                else
                    analysePitch (tracker, instructionSets[static_cast<size_t> (run - 1)]);

                EXPECT_TRUE (sameBits (tracker.detectedHz, reference.detectedHz))
                    << rate << " Hz, " << what << ", writePos " << writePos << ", run " << run << ": "
                    << describe (tracker.detectedHz, reference.detectedHz);
            }
        };

        // Sines from below the window to well above it, each at its own phase,
        // level and ring position, some with a little noise on top.
        for (int k = 0; k < 120; ++k)
        {
            const double hz = 40.0 * std::pow (2.0, k / 24.0);
            const double phase = unit (random);
            const double amplitude = 0.001 + unit (random);
            const double noise = k % 3 == 0 ? 0.05 * amplitude : 0.0;
            const double harmonic = k % 4 == 1 ? 0.5 : 0.0;
            std::vector<double> jitter (PitchTracker::ringLength);
            for (auto& value : jitter)
                value = noise * (2.0 * unit (random) - 1.0);

            check ("sine " + std::to_string (hz), static_cast<std::uint64_t> (position (random)), [&] (int i) {
                const double turn = 6.283185307179586 * (phase + hz * i / tracker.analysisRate);
                return static_cast<float> (amplitude * (std::sin (turn) + harmonic * std::sin (2.0 * turn)) + jitter[static_cast<size_t> (i)]);
            });
        }

        // Noise at several levels, from barely above the silence test to full scale.
        for (const double level : { 3e-6, 1e-3, 0.1, 1.0 })
        {
            std::vector<float> samples (PitchTracker::ringLength);
            for (auto& value : samples)
                value = static_cast<float> (level * (2.0 * unit (random) - 1.0));
            check ("noise", static_cast<std::uint64_t> (position (random)), [&] (int i) { return samples[static_cast<size_t> (i)]; });
        }

        // Constant rings around the silence threshold, and all zeros.
        for (const float value : { 2e-6f, 1e-6f, 0.0f, -0.25f })
            check ("constant " + std::to_string (value), 0, [&] (int) { return value; });
    }

    EXPECT_GT (detections, cases / 3) << "the cases must mostly find a pitch to compare";
}

// ---- the voice bank, several samples at a time ----------------------------------

// The renderer hands the voice bank groups of consecutive samples, each lane
// with its own pitch, envelope, brightness, ensemble amount and phases. Every
// lane must give the one-sample reference's bits, with the baseline
// instructions and with AVX, also where lanes of one group differ in which
// harmonics the Nyquist fade touches.
TEST (BitExactVoiceBank, everyLaneOfAGroupMatchesTheOneSampleReference)
{
    std::mt19937 random (2024);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    const auto instructionSets = availableInstructionSets();

    ReferenceEngine reference;
    int groups = 0;

    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        reference.prepareToPlay (rate, {});

        for (int group = 0; group < 400; ++group, ++groups)
        {
            // One formant table per group, as between two accepted pitches.
            reference.refreshFormantWeights (65.0 + unit (random) * 1435.0);

            VoiceBankFrame frames[voiceBankLanes];
            for (auto& frame : frames)
            {
                // Mostly close pitches as in a glide, sometimes far apart,
                // reaching into the fade band at the low rates.
                frame.pitchHz = group % 5 == 0 ? 60.0 + unit (random) * 1540.0 : 700.0 + unit (random) * 30.0;
                frame.envelope = group % 7 == 0 ? (unit (random) < 0.5 ? 0.0f : 1.0f) : static_cast<float> (unit (random));
                frame.brightness = static_cast<float> (unit (random));
                frame.ensembleAmount = group % 3 == 0 ? 0.0f : static_cast<float> (unit (random));
                for (auto& phase : frame.phase)
                    phase = group % 11 == 0 ? 0.0 : unit (random);
            }

            for (const auto instructions : instructionSets)
            {
                BrasslingGuitar::StereoSample out[voiceBankLanes];
                renderVoiceFrames (reference.formantWeight, rate, frames, out, instructions);

                for (int lane = 0; lane < voiceBankLanes; ++lane)
                {
                    const auto& frame = frames[lane];
                    for (int voice = 0; voice < ReferenceEngine::numVoices; ++voice)
                        reference.voicePhase[voice] = frame.phase[voice];

                    const auto expected = reference.renderVoices (frame.pitchHz, frame.envelope, frame.brightness, frame.ensembleAmount);
                    ASSERT_TRUE (sameBits (out[lane].left, expected.left) && sameBits (out[lane].right, expected.right))
                        << rate << " Hz, group " << group << ", lane " << lane << ", instructions " << static_cast<int> (instructions)
                        << ", pitch " << frame.pitchHz << ": " << describe (out[lane].left, expected.left);

                    double phase[ReferenceEngine::numVoices] = { frame.phase[0], frame.phase[1], frame.phase[2] };
                    advanceVoicePhases (phase, frame.pitchHz, rate);
                    for (int voice = 0; voice < ReferenceEngine::numVoices; ++voice)
                        ASSERT_TRUE (sameBits (phase[voice], reference.voicePhase[voice])) << "phase of voice " << voice;
                }
            }
        }
    }

    EXPECT_EQ (groups, 2000);
}
