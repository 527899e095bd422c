#include "BrasslingGuitar.h"
#include "BlockOutput.h"
#include "OnePole.h"
#include "PendingVoices.h"
#include "SmootherTarget.h"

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
                gain = juce::Decibels::decibelsToGain (decibels);
            }
            return gain;
        }

    private:
        float lastDecibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
    };

    struct SampleControls
    {
        float inputGain;
        float gateThreshold;
        float brightness;
        float mixFraction;
        float levelGain;
        float ensembleAmount;
    };

    // The six parameter ramps, each advanced exactly once per sample.
    class ControlRamps
    {
    public:
        explicit ControlRamps (BrasslingGuitar& p) noexcept : processor (p) {}

        SampleControls next() noexcept
        {
            SampleControls controls;
            controls.inputGain = inputGainOf (processor.smoothedInputDb.getNextValue());
            controls.gateThreshold = gateThresholdOf (processor.smoothedGateDb.getNextValue());
            controls.brightness = processor.smoothedBrightness.getNextValue();
            controls.mixFraction = processor.smoothedMix.getNextValue() * percentToFraction;
            controls.levelGain = levelGainOf (processor.smoothedLevelDb.getNextValue());
            controls.ensembleAmount = processor.smoothedEnsemble.getNextValue();
            return controls;
        }

    private:
        BrasslingGuitar& processor;
        DecibelGain inputGainOf;
        DecibelGain gateThresholdOf;
        DecibelGain levelGainOf;
    };

    // A non-finite sample (or one the input gain overflows) is analysed as
    // silence, so one bad sample cannot poison the follower, filter or ring.
    float analysedSampleOf (float gainedDry) noexcept
    {
        return std::isfinite (gainedDry) ? gainedDry : 0.0f;
    }
}

void BrasslingGuitar::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) BRASSLING_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    retargetParameterSmoothers();

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    const BlockOutput output (buffer, getTotalNumInputChannels());
    PendingVoices pendingVoices (output, formantWeight, currentSampleRate);
    ControlRamps ramps (*this);

    for (int n = 0; n < numSamples; ++n)
    {
        const auto controls = ramps.next();
        const float dryL = output.dryLeft (n);
        const float dryR = output.dryRight (n);
        const float x = analysedSampleOf (dryL * controls.inputGain);

        followInputLevel (x);

        if (tracker.feed (x) && tracker.detectedHz > 0.0 && inputLevel > controls.gateThreshold)
        {
            // The samples before the new pitch are rendered with the formant
            // weights they had.
            pendingVoices.renderAll();
            acceptPitch (tracker.detectedHz);
        }

        const bool noteOn = advanceNote (controls.gateThreshold);
        const double pitchHz = glideHz.getNextValue();
        trackedHz.store (noteOn ? static_cast<float> (pitchHz) : 0.0f, std::memory_order_relaxed);

        // The voices of this sample: its phases now, then on by one sample.
        const VoiceBankFrame voices { pitchHz, envelope, controls.brightness, controls.ensembleAmount, { voicePhase[0], voicePhase[1], voicePhase[2] } };
        advanceVoicePhases (voicePhase, pitchHz, currentSampleRate);

        const float drive = (envelope * driveFactor * controls.levelGain) / (controls.ensembleAmount * ensembleNormaliser + 1.0f);
        pendingVoices.add (voices, { n, dryL, dryR, drive, controls.mixFraction });
    }

    pendingVoices.renderAll();
}

void BrasslingGuitar::retargetParameterSmoothers() noexcept
{
    retarget (smoothedInputDb, inputParam->load (std::memory_order_relaxed));
    retarget (smoothedGateDb, gateParam->load (std::memory_order_relaxed));
    retarget (smoothedBrightness, brightnessParam->load (std::memory_order_relaxed));
    retarget (smoothedMix, mixParam->load (std::memory_order_relaxed));
    retarget (smoothedLevelDb, levelParam->load (std::memory_order_relaxed));
    retarget (smoothedEnsemble, ensembleParam->load (std::memory_order_relaxed));
}

void BrasslingGuitar::followInputLevel (float analysed) noexcept
{
    const float magnitude = std::abs (analysed);
    inputLevel = onePoleStep (inputLevel, magnitude, magnitude > inputLevel ? levelAttack : levelRelease);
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

bool BrasslingGuitar::advanceNote (float gateThreshold) noexcept
{
    holdCounter = std::min (holdCounter + 1, holdLength);

    const bool noteOn = inputLevel > gateThreshold && holdCounter < holdLength;
    const float target = noteOn ? juce::jlimit (0.0f, 1.0f, std::sqrt (inputLevel * envelopeScale)) : 0.0f;

    envelope = onePoleStep (envelope, target, target > envelope ? envelopeAttack : envelopeRelease);
    if (envelope < envelopeFloor)
        envelope = 0.0f;

    return noteOn;
}
