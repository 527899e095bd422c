#include "BrasslingGuitar.h"
#include "SmootherTarget.h"
#include "VoiceBankLanes.h"

#include <cmath>
#include <limits>

// The per-sample renderer: ramps, input gain, level follower, analysis feed,
// pitch acceptance, hold, note envelope, glide, voices, drive, saturation and
// the dry/wet blend, in place in the host's buffer. The voices of a few
// consecutive samples are rendered together once those samples' control
// values are known; nothing else changes order.

namespace
{
    constexpr float envelopeScale = 4.0f;
    constexpr float envelopeFloor = 1e-7f;
    constexpr float driveFactor = 0.5f;
    constexpr float ensembleNormaliser = 0.65f;
    constexpr float percentToFraction = 0.01f;

    float decibelsToGain (float decibels) noexcept
    {
        return juce::Decibels::decibelsToGain (decibels);
    }

    // The wet signal blended into the dry one. A dry sample that is not
    // finite is the host's own and passes untouched: the blend would turn an
    // infinity into NaN even at mix 0.
    float blend (float wet, float dry, float mixFraction) noexcept
    {
        return std::isfinite (dry) ? (wet - dry) * mixFraction + dry : dry;
    }

    float onePoleStep (float state, float target, float coefficient) noexcept
    {
        return state + (target - state) * coefficient;
    }

    // A decibel value turned into a gain, converted again only when the value
    // moves: while its smoother is not ramping the gain is the same to the bit.
    class DecibelGain
    {
    public:
        float operator() (float decibels) noexcept
        {
            if (! (decibels == lastDecibels))
            {
                lastDecibels = decibels;
                gain = decibelsToGain (decibels);
            }
            return gain;
        }

    private:
        float lastDecibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
    };

    // A sample whose control values are known and whose voices are yet to be
    // rendered: the voices run several samples at a time.
    struct PendingSample
    {
        VoiceBankFrame voices;
        int index;
        float dryL;
        float dryR;
        float drive;
        float mixFraction;
    };
}

void BrasslingGuitar::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    retarget (smoothedInputDb, inputParam->load (std::memory_order_relaxed));
    retarget (smoothedGateDb, gateParam->load (std::memory_order_relaxed));
    retarget (smoothedBrightness, brightnessParam->load (std::memory_order_relaxed));
    retarget (smoothedMix, mixParam->load (std::memory_order_relaxed));
    retarget (smoothedLevelDb, levelParam->load (std::memory_order_relaxed));
    retarget (smoothedEnsemble, ensembleParam->load (std::memory_order_relaxed));

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    float* const channel0 = buffer.getWritePointer (0);
    float* const channel1 = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const float* const rightDry = (getTotalNumInputChannels() > 1 && channel1 != nullptr) ? channel1 : channel0;

    DecibelGain inputGainOf;
    DecibelGain gateThresholdOf;
    DecibelGain levelGainOf;

    PendingSample pending[voiceBankLanes];
    int numPending = 0;

    const auto writeSample = [&] (const PendingSample& sample, StereoSample voices)
    {
        const float wetL = sample.drive == 0.0f ? 0.0f : std::tanh (sample.drive * voices.left);
        const float wetR = sample.drive == 0.0f ? 0.0f : std::tanh (sample.drive * voices.right);

        if (channel1 == nullptr)
        {
            channel0[sample.index] = blend ((wetL + wetR) * 0.5f, sample.dryL, sample.mixFraction);
        }
        else
        {
            channel0[sample.index] = blend (wetL, sample.dryL, sample.mixFraction);
            channel1[sample.index] = blend (wetR, sample.dryR, sample.mixFraction);
        }
    };

    const auto renderPending = [&]
    {
        if (numPending == 0)
            return;

        // Lanes without a sample of their own repeat the last one.
        VoiceBankFrame frames[voiceBankLanes];
        for (int lane = 0; lane < voiceBankLanes; ++lane)
            frames[lane] = pending[std::min (lane, numPending - 1)].voices;

        StereoSample voices[voiceBankLanes];
        renderVoiceFrames (formantWeight, currentSampleRate, frames, voices);

        for (int i = 0; i < numPending; ++i)
            writeSample (pending[i], voices[i]);

        numPending = 0;
    };

    for (int n = 0; n < numSamples; ++n)
    {
        const float inputGain = inputGainOf (smoothedInputDb.getNextValue());
        const float gateThreshold = gateThresholdOf (smoothedGateDb.getNextValue());
        const float brightness = smoothedBrightness.getNextValue();
        const float mixFraction = smoothedMix.getNextValue() * percentToFraction;
        const float levelGain = levelGainOf (smoothedLevelDb.getNextValue());
        const float ensembleAmount = smoothedEnsemble.getNextValue();

        const float dryL = channel0[n];
        const float dryR = rightDry[n];

        // A non-finite sample (or one the input gain overflows) is analysed as
        // silence, so one bad sample cannot poison the follower, filter or ring.
        float x = dryL * inputGain;
        if (! std::isfinite (x))
            x = 0.0f;

        const float magnitude = std::abs (x);
        inputLevel = onePoleStep (inputLevel, magnitude, magnitude > inputLevel ? levelAttack : levelRelease);

        tracker.preFilterState1 = onePoleStep (tracker.preFilterState1, x, tracker.preFilterCoeff);
        tracker.preFilterState2 = onePoleStep (tracker.preFilterState2, tracker.preFilterState1, tracker.preFilterCoeff);

        // Full-range samples of alternating sign can overflow a filter step
        // even though each is finite; the filter then restarts from silence.
        if (! std::isfinite (tracker.preFilterState2))
            tracker.preFilterState1 = tracker.preFilterState2 = 0.0f;

        if (++tracker.decimationCount >= tracker.decimation)
        {
            // An analysis may accept a pitch and refresh the formant weights;
            // the samples before it are rendered with the weights they had.
            if (tracker.nextPushAnalyses())
                renderPending();

            pushDecimatedSample (gateThreshold);
        }

        holdCounter = std::min (holdCounter + 1, holdLength);

        const bool noteOn = inputLevel > gateThreshold && holdCounter < holdLength;
        const float envelopeTarget = noteOn ? juce::jlimit (0.0f, 1.0f, std::sqrt (inputLevel * envelopeScale)) : 0.0f;

        envelope = onePoleStep (envelope, envelopeTarget, envelopeTarget > envelope ? envelopeAttack : envelopeRelease);
        if (envelope < envelopeFloor)
            envelope = 0.0f;

        const double pitchHz = glideHz.getNextValue();
        trackedHz.store (noteOn ? static_cast<float> (pitchHz) : 0.0f, std::memory_order_relaxed);

        // The voices of this sample: its phases now, then on by one sample.
        PendingSample& sample = pending[numPending];
        sample.voices = { pitchHz, envelope, brightness, ensembleAmount, { voicePhase[0], voicePhase[1], voicePhase[2] } };
        advanceVoicePhases (voicePhase, pitchHz, currentSampleRate);

        sample.index = n;
        sample.dryL = dryL;
        sample.dryR = dryR;
        sample.drive = (envelope * driveFactor * levelGain) / (ensembleAmount * ensembleNormaliser + 1.0f);
        sample.mixFraction = mixFraction;

        // With no drive (the envelope at 0) the wet signal is tanh of a zero,
        // a zero, whatever the voices sum to; and a zero of either sign mixes
        // into exactly the same output. The voices need not be rendered.
        if (sample.drive == 0.0f)
        {
            writeSample (sample, StereoSample { 0.0f, 0.0f });
            continue;
        }

        if (++numPending == voiceBankLanes)
            renderPending();
    }

    renderPending();
}

void BrasslingGuitar::pushDecimatedSample (float gateThreshold) noexcept
{
    const bool analyses = tracker.nextPushAnalyses();

    tracker.decimationCount = 0;
    tracker.ring[tracker.writePos] = tracker.preFilterState2;
    tracker.writePos = (tracker.writePos + 1) % PitchTracker::ringLength;
    tracker.filled = std::min (tracker.filled + 1, PitchTracker::ringLength);
    ++tracker.hopCount;

    if (! analyses)
        return;

    tracker.hopCount = 0;
    tracker.analyse();

    if (tracker.detectedHz > 0.0 && inputLevel > gateThreshold)
        acceptPitch (tracker.detectedHz);
}

void BrasslingGuitar::acceptPitch (double hz) noexcept
{
    // After the hold has run out the new note starts at its own pitch; within
    // the hold a new pitch glides from wherever the glide is.
    if (holdCounter >= holdLength)
        glideHz.setCurrentAndTargetValue (hz);

    retarget (glideHz, hz);
    refreshFormantWeights (hz);
    holdCounter = 0;
}
