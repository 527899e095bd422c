#include "BrasslingGuitar.h"

#include <cmath>

// Deriving the engine's rate-dependent constants, returning it to a silent,
// settled state, and the formant weights of the voice bank.

namespace
{
    constexpr double levelAttackSeconds = 0.003;
    constexpr double levelReleaseSeconds = 0.045;
    constexpr double envelopeAttackSeconds = 0.005;
    constexpr double envelopeReleaseSeconds = 0.055;
    constexpr double holdSeconds = 0.09;
    constexpr double parameterRampSeconds = 0.02;
    constexpr double ensembleRampSeconds = 0.04;
    constexpr double glideSeconds = 0.012;

    constexpr double resetPitchHz = 220.0;
    constexpr double resetVoicePhases[BrasslingGuitar::numVoices] = { 0.0, 0.23, 0.57 };

    constexpr double formantCentreHz = 1500.0;
    constexpr double formantHalfWidthHz = 1100.0;
    constexpr double formantBoost = 1.5;

    // The per-sample coefficient of a one-pole smoother with time constant T.
    float onePoleCoefficient (double sampleRate, double seconds)
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
    }

    void seedSmoother (juce::SmoothedValue<float>& smoother, double sampleRate, double seconds, float value)
    {
        smoother.reset (sampleRate, seconds);
        smoother.setCurrentAndTargetValue (value);
    }
}

void BrasslingGuitar::prepareToPlay (double sampleRate, int)
{
    prepareEngine (sampleRate);
}

void BrasslingGuitar::prepareEngine (double sampleRate) noexcept BRASSLING_NONBLOCKING
{
    currentSampleRate = sampleRate;
    tracker.prepare (sampleRate);

    levelAttack = onePoleCoefficient (sampleRate, levelAttackSeconds);
    levelRelease = onePoleCoefficient (sampleRate, levelReleaseSeconds);
    envelopeAttack = onePoleCoefficient (sampleRate, envelopeAttackSeconds);
    envelopeRelease = onePoleCoefficient (sampleRate, envelopeReleaseSeconds);

    // Halves go to the even neighbour: 1984.5 samples at 22050 Hz gives 1984.
    holdLength = juce::roundToInt (sampleRate * holdSeconds);

    // Every smoother starts settled on the present value: no ramp at the start of playback.
    seedSmoother (smoothedInputDb, sampleRate, parameterRampSeconds, inputParam->load());
    seedSmoother (smoothedGateDb, sampleRate, parameterRampSeconds, gateParam->load());
    seedSmoother (smoothedBrightness, sampleRate, parameterRampSeconds, brightnessParam->load());
    seedSmoother (smoothedMix, sampleRate, parameterRampSeconds, mixParam->load());
    seedSmoother (smoothedLevelDb, sampleRate, parameterRampSeconds, levelParam->load());
    seedSmoother (smoothedEnsemble, sampleRate, ensembleRampSeconds, ensembleParam->load());
    glideHz.reset (sampleRate, glideSeconds);

    reset();
}

void BrasslingGuitar::reset() BRASSLING_NONBLOCKING
{
    tracker.clear();

    for (int voice = 0; voice < numVoices; ++voice)
        voicePhase[voice] = resetVoicePhases[voice];

    // A full hold counter means no pitch was accepted lately, so the first
    // pitch after a reset is jumped to rather than glided to.
    holdCounter = holdLength;
    glideHz.setCurrentAndTargetValue (resetPitchHz);

    inputLevel = 0.0f;
    envelope = 0.0f;
    trackedHz.store (0.0f);

    refreshFormantWeights (resetPitchHz);
}

void BrasslingGuitar::refreshFormantWeights (double hz) noexcept
{
    for (int voice = 0; voice < numVoices; ++voice)
    {
        for (int harmonic = 1; harmonic <= numHarmonics; ++harmonic)
        {
            const double x = (hz * ensembleDetune[voice] * harmonic - formantCentreHz) / formantHalfWidthHz;
            formantWeight[voice][harmonic - 1] = 1.0 + formantBoost * std::exp (-(x * x));
        }
    }
}
