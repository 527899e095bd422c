#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The reference engine, written the plain way: every constant, every
// rounding and every order of operations that define the sound, one step at
// a time. Do not optimise this file; it is what the optimised engine is
// judged by.

namespace
{
    // ---- tracker --------------------------------------------------------------
    constexpr double targetAnalysisRateHz = 12000.0;
    constexpr double highestPitchHz = 1500.0;
    constexpr double lowestPitchHz = 65.0;
    constexpr int largestMaxLag = ReferenceTracker::differenceLength - 2;
    constexpr double preFilterRadiansPerSecond = 15707.963267948966;
    constexpr double silenceEnergy = 1e-9;
    constexpr double absoluteThreshold = 0.16;
    constexpr double smallestRunningSum = 1e-15;
    constexpr double smallestCurvature = 1e-12;

    // ---- preparation ----------------------------------------------------------
    constexpr double levelAttackSeconds = 0.003;
    constexpr double levelReleaseSeconds = 0.045;
    constexpr double envelopeAttackSeconds = 0.005;
    constexpr double envelopeReleaseSeconds = 0.055;
    constexpr double holdSeconds = 0.09;
    constexpr double parameterRampSeconds = 0.02;
    constexpr double ensembleRampSeconds = 0.04;
    constexpr double glideSeconds = 0.012;
    constexpr double resetPitchHz = 220.0;
    constexpr double resetVoicePhases[ReferenceEngine::numVoices] = { 0.0, 0.23, 0.57 };
    constexpr double formantCentreHz = 1500.0;
    constexpr double formantHalfWidthHz = 1100.0;
    constexpr double formantBoost = 1.5;

    // ---- voice bank -----------------------------------------------------------
    constexpr double cornerBaseHz = 900.0;
    constexpr double fixedSpanHz = 1800.0;
    constexpr double brightnessSpanHz = 4800.0;
    constexpr double fadeEndPerRate = 0.48;
    constexpr double fadeWidthPerRate = 0.08;
    constexpr double fullTurn = 6.283185307179586;
    constexpr float ensembleVoiceGain = 0.55f;
    constexpr float leftPan[ReferenceEngine::numVoices] = { 0.7071f, 0.95f, 0.31f };
    constexpr float rightPan[ReferenceEngine::numVoices] = { 0.7071f, 0.31f, 0.95f };

    // ---- renderer -------------------------------------------------------------
    constexpr int hopLength = 64;
    constexpr float envelopeScale = 4.0f;
    constexpr float envelopeFloor = 1e-7f;
    constexpr float driveFactor = 0.5f;
    constexpr float ensembleNormaliser = 0.65f;
    constexpr float percentToFraction = 0.01f;

    float onePoleCoefficient (double sampleRate, double seconds)
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
    }

    void seedSmoother (juce::SmoothedValue<float>& smoother, double sampleRate, double seconds, float value)
    {
        smoother.reset (sampleRate, seconds);
        smoother.setCurrentAndTargetValue (value);
    }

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

    // A target equal to the present one within the smoother's tolerance leaves
    // a running ramp alone.
    template <typename FloatType>
    void retarget (juce::SmoothedValue<FloatType>& smoother, FloatType value) noexcept
    {
        const FloatType target = smoother.getTargetValue();
        bool same;

        if (! (std::isfinite (value) && std::isfinite (target)))
        {
            same = value == target;
        }
        else
        {
            const FloatType difference = std::abs (value - target);
            same = difference <= std::numeric_limits<FloatType>::min()
                   || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (value), std::abs (target));
        }

        if (! same)
            smoother.setTargetValue (value);
    }
}

// ---- tracker ------------------------------------------------------------------

void ReferenceTracker::prepare (double sampleRate) noexcept
{
    decimation = static_cast<int> (sampleRate / targetAnalysisRateHz);
    if (decimation < 1)
        decimation = 1;

    analysisRate = sampleRate / decimation;

    minLag = static_cast<int> (analysisRate / highestPitchHz);
    if (minLag < 2)
        minLag = 2;

    maxLag = static_cast<int> (std::ceil (analysisRate / lowestPitchHz));
    if (maxLag > largestMaxLag)
        maxLag = largestMaxLag;

    preFilterCoeff = static_cast<float> (1.0 - std::exp (-preFilterRadiansPerSecond / sampleRate));

    clear();
}

void ReferenceTracker::clear() noexcept
{
    for (auto& sample : ring)
        sample = 0.0f;

    writePos = 0;
    filled = 0;
    decimationCount = 0;
    hopCount = 0;
    preFilterState1 = 0.0f;
    preFilterState2 = 0.0f;
    detectedHz = 0.0;
}

void ReferenceTracker::analyse() noexcept
{
    for (int i = 0; i < ringLength; ++i)
        frame[i] = ring[(writePos + static_cast<std::uint64_t> (i)) % ringLength];

    double energy = 0.0;
    for (int i = 0; i < ringLength; ++i)
    {
        const float square = frame[i] * frame[i];
        energy += square;
    }

    detectedHz = 0.0;

    if (energy < silenceEnergy)
        return;

    difference[0] = 1.0;
    double runningSum = 0.0;

    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int j = 0; j < windowLength; ++j)
        {
            const double delta = static_cast<double> (frame[j] - frame[j + lag]);
            sum += delta * delta;
        }

        runningSum += sum;
        difference[lag] = runningSum > smallestRunningSum ? (lag * sum) / runningSum : 1.0;
    }

    int lag = minLag;
    while (lag <= maxLag && ! (difference[lag] < absoluteThreshold))
        ++lag;

    if (lag > maxLag)
        return;

    while (lag < maxLag && difference[lag + 1] < difference[lag])
        ++lag;

    const double a = difference[lag - 1];
    const double b = difference[lag];
    const double c = difference[lag + 1];
    const double curvature = (a - 2.0 * b) + c;

    double offset = 0.0;
    if (std::abs (curvature) > smallestCurvature)
    {
        offset = 0.5 * (a - c) / curvature;
        offset = offset < -0.5 ? -0.5 : (offset > 0.5 ? 0.5 : offset);
    }

    const double hz = analysisRate / (lag + offset);

    if (hz >= lowestPitchHz && hz <= highestPitchHz)
        detectedHz = hz;
}

// ---- preparation and reset ----------------------------------------------------

void ReferenceEngine::prepareToPlay (double sampleRate, const ReferenceParameters& parameters)
{
    currentSampleRate = sampleRate;
    tracker.prepare (sampleRate);

    levelAttack = onePoleCoefficient (sampleRate, levelAttackSeconds);
    levelRelease = onePoleCoefficient (sampleRate, levelReleaseSeconds);
    envelopeAttack = onePoleCoefficient (sampleRate, envelopeAttackSeconds);
    envelopeRelease = onePoleCoefficient (sampleRate, envelopeReleaseSeconds);

    holdLength = juce::roundToInt (sampleRate * holdSeconds);

    seedSmoother (smoothedInputDb, sampleRate, parameterRampSeconds, parameters.inputDb);
    seedSmoother (smoothedGateDb, sampleRate, parameterRampSeconds, parameters.gateDb);
    seedSmoother (smoothedBrightness, sampleRate, parameterRampSeconds, parameters.brightness);
    seedSmoother (smoothedMix, sampleRate, parameterRampSeconds, parameters.mix);
    seedSmoother (smoothedLevelDb, sampleRate, parameterRampSeconds, parameters.levelDb);
    seedSmoother (smoothedEnsemble, sampleRate, ensembleRampSeconds, parameters.ensemble);
    glideHz.reset (sampleRate, glideSeconds);

    reset();
}

void ReferenceEngine::reset()
{
    tracker.clear();

    for (int voice = 0; voice < numVoices; ++voice)
        voicePhase[voice] = resetVoicePhases[voice];

    holdCounter = holdLength;
    glideHz.setCurrentAndTargetValue (resetPitchHz);

    inputLevel = 0.0f;
    envelope = 0.0f;
    trackedHz = 0.0f;

    refreshFormantWeights (resetPitchHz);
}

void ReferenceEngine::refreshFormantWeights (double hz) noexcept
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

// ---- voice bank ---------------------------------------------------------------

ReferenceEngine::StereoSample ReferenceEngine::renderVoices (double pitchHz, float envelopeNow,
                                                             float brightness, float ensembleAmount) noexcept
{
    const double cornerSpan = brightness * brightnessSpanHz + fixedSpanHz;
    StereoSample out { 0.0f, 0.0f };

    for (int voice = 0; voice < numVoices; ++voice)
    {
        const double voiceHz = pitchHz * ensembleDetune[voice];
        const double ratio = std::exp (-voiceHz / (envelopeNow * cornerSpan + cornerBaseHz));

        const double theta = voicePhase[voice] * fullTurn;
        const double sin1 = std::sin (theta);
        const double cos1 = std::cos (theta);

        float voiceSum = 0.0f;
        double amplitude = ratio;
        double sinL = sin1;
        double cosL = cos1;

        for (int harmonic = 1; harmonic <= numHarmonics; ++harmonic)
        {
            double fade = (fadeEndPerRate * currentSampleRate - harmonic * voiceHz) / (fadeWidthPerRate * currentSampleRate);
            fade = fade < 0.0 ? 0.0 : (fade > 1.0 ? 1.0 : fade);

            const double term = amplitude * formantWeight[voice][harmonic - 1] * fade * sinL / harmonic;
            voiceSum += static_cast<float> (term);
            amplitude *= ratio;

            const double sinNext = sinL * cos1 + cosL * sin1;
            const double cosNext = cosL * cos1 - sinL * sin1;
            sinL = sinNext;
            cosL = cosNext;
        }

        const double phase = voicePhase[voice] + voiceHz / currentSampleRate;
        voicePhase[voice] = phase - std::floor (phase);

        const float gain = voice == 0 ? 1.0f : ensembleAmount * ensembleVoiceGain;
        out.left += (gain * voiceSum) * leftPan[voice];
        out.right += (gain * voiceSum) * rightPan[voice];
    }

    return out;
}

// ---- block renderer -----------------------------------------------------------

void ReferenceEngine::processBlock (float* channel0, float* channel1, int numSamples, int numInputChannels,
                                    const ReferenceParameters& parameters, float* pitchPerSample)
{
    juce::ScopedNoDenormals noDenormals;

    retarget (smoothedInputDb, parameters.inputDb);
    retarget (smoothedGateDb, parameters.gateDb);
    retarget (smoothedBrightness, parameters.brightness);
    retarget (smoothedMix, parameters.mix);
    retarget (smoothedLevelDb, parameters.levelDb);
    retarget (smoothedEnsemble, parameters.ensemble);

    if (numSamples <= 0 || channel0 == nullptr)
        return;

    const float* const rightDry = (numInputChannels > 1 && channel1 != nullptr) ? channel1 : channel0;

    for (int n = 0; n < numSamples; ++n)
    {
        const float inputGain = decibelsToGain (smoothedInputDb.getNextValue());
        const float gateThreshold = decibelsToGain (smoothedGateDb.getNextValue());
        const float brightness = smoothedBrightness.getNextValue();
        const float mixFraction = smoothedMix.getNextValue() * percentToFraction;
        const float levelGain = decibelsToGain (smoothedLevelDb.getNextValue());
        const float ensembleAmount = smoothedEnsemble.getNextValue();

        const float dryL = channel0[n];
        const float dryR = rightDry[n];

        // A non-finite analysed sample counts as silence.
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
            pushDecimatedSample (gateThreshold);

        holdCounter = std::min (holdCounter + 1, holdLength);

        const bool noteOn = inputLevel > gateThreshold && holdCounter < holdLength;
        const float envelopeTarget = noteOn ? juce::jlimit (0.0f, 1.0f, std::sqrt (inputLevel * envelopeScale)) : 0.0f;

        envelope = onePoleStep (envelope, envelopeTarget, envelopeTarget > envelope ? envelopeAttack : envelopeRelease);
        if (envelope < envelopeFloor)
            envelope = 0.0f;

        const double pitchHz = glideHz.getNextValue();
        trackedHz = noteOn ? static_cast<float> (pitchHz) : 0.0f;

        if (pitchPerSample != nullptr)
            pitchPerSample[n] = trackedHz;

        const auto voices = renderVoices (pitchHz, envelope, brightness, ensembleAmount);

        const float drive = (envelope * driveFactor * levelGain) / (ensembleAmount * ensembleNormaliser + 1.0f);
        const float wetL = std::tanh (drive * voices.left);
        const float wetR = std::tanh (drive * voices.right);

        if (channel1 == nullptr)
        {
            channel0[n] = blend ((wetL + wetR) * 0.5f, dryL, mixFraction);
        }
        else
        {
            channel0[n] = blend (wetL, dryL, mixFraction);
            channel1[n] = blend (wetR, dryR, mixFraction);
        }
    }
}

void ReferenceEngine::pushDecimatedSample (float gateThreshold) noexcept
{
    tracker.decimationCount = 0;
    tracker.ring[tracker.writePos] = tracker.preFilterState2;
    tracker.writePos = (tracker.writePos + 1) % ReferenceTracker::ringLength;
    tracker.filled = std::min (tracker.filled + 1, ReferenceTracker::ringLength);
    ++tracker.hopCount;

    if (tracker.hopCount < hopLength || tracker.filled < ReferenceTracker::ringLength)
        return;

    tracker.hopCount = 0;
    tracker.analyse();

    if (tracker.detectedHz > 0.0 && inputLevel > gateThreshold)
        acceptPitch (tracker.detectedHz);
}

void ReferenceEngine::acceptPitch (double hz) noexcept
{
    if (holdCounter >= holdLength)
        glideHz.setCurrentAndTargetValue (hz);

    retarget (glideHz, hz);
    refreshFormantWeights (hz);
    holdCounter = 0;
}
