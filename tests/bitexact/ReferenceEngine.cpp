#include "ReferenceEngine.h"
#include "DenormalsFlushed.h"

#include <algorithm>
#include <cmath>

namespace brassling::test
{

    // The reference engine, one formula after another. The numbers stand where
    // they are used, as they define the sound; every rounding and every order of
    // operations is written out where it matters to the bit. Do not optimise this
    // file: it is what the optimised engine is judged by.

    namespace
    {
        // The three voices: pitch multiplier, and gains to the left and right.
        // The centre pan is the four-digit 0.7071, not 1/sqrt(2) in full.
        constexpr double detune[ReferenceEngine::numVoices] = { 1.0, 0.996, 1.0045 };
        constexpr float panLeft[ReferenceEngine::numVoices] = { 0.7071f, 0.95f, 0.31f };
        constexpr float panRight[ReferenceEngine::numVoices] = { 0.7071f, 0.31f, 0.95f };

        // 1 - exp (-1 / (fs x T)), in double, kept as float.
        float onePole (double sampleRate, double seconds)
        {
            const double perSample = 1.0 / (sampleRate * seconds);
            return static_cast<float> (1.0 - std::exp (-perSample));
        }

        // 10 ^ (dB / 20) in single precision; -100 dB and below is silence.
        float gainOfDecibels (float decibels)
        {
            if (decibels <= -100.0f)
                return 0.0f;
            return std::pow (10.0f, decibels * 0.05f);
        }

        // Held within [low, high]; a NaN stays NaN.
        template <typename Value>
        Value clamped (Value value, Value low, Value high)
        {
            return value < low ? low : (value > high ? high : value);
        }

        // A non-finite dry sample is the host's own and comes back untouched: the
        // blend would make NaN of an infinity even at mix 0.
        float wetIntoDry (float wet, float dry, float mixFraction)
        {
            if (! std::isfinite (dry))
                return dry;
            return (wet - dry) * mixFraction + dry;
        }
    }

    // ---- the pitch tracker ----------------------------------------------------------

    void ReferenceTracker::prepare (double sampleRate) noexcept
    {
        // One decimated sample per truncate (fs / 12 kHz) input samples, at least one.
        decimation = std::max (1, static_cast<int> (sampleRate / 12000.0));
        analysisRate = sampleRate / decimation;

        // Lags for 1500 Hz down to 65 Hz; the analysis reads lag maxLag + 1,
        // which must stay within the 256 differences (lags 0 to 255).
        minLag = std::max (2, static_cast<int> (analysisRate / 1500.0));
        maxLag = std::min (254, static_cast<int> (std::ceil (analysisRate / 65.0)));

        // Each pre-filter stage is a one-pole low-pass at 2500 Hz: 2 pi x 2500.
        preFilterCoeff = static_cast<float> (1.0 - std::exp (-15707.963267948966 / sampleRate));

        clear();
    }

    void ReferenceTracker::clear() noexcept
    {
        std::fill (ring, ring + 512, 0.0f);
        writePos = 0;
        filled = 0;
        decimationCount = 0;
        hopCount = 0;
        preFilterState1 = preFilterState2 = 0.0f;
        detectedHz = 0.0;
    }

    void ReferenceTracker::analyse() noexcept
    {
        // The ring in time order: frame[0] is the oldest sample, frame[511] the newest.
        float frame[512];
        for (std::uint64_t i = 0; i < 512; ++i)
            frame[i] = ring[(writePos + i) % 512];

        // Energy of all 512: each square in float, summed in double.
        double energy = 0.0;
        for (int i = 0; i < 512; ++i)
            energy = energy + static_cast<double> (frame[i] * frame[i]);

        detectedHz = 0.0;
        if (energy < 1e-9)
            return;

        // The cumulative-mean-normalised difference over the 256 oldest samples,
        // lag by lag up to maxLag + 1. Each difference is taken in float, then
        // widened and squared; the sum runs in double in ascending j.
        double difference[256];
        difference[0] = 1.0;
        double runningSum = 0.0;

        for (int tau = 1; tau <= maxLag + 1; ++tau)
        {
            double squaredDifferences = 0.0;
            for (int j = 0; j < 256; ++j)
            {
                const float delta = frame[j] - frame[j + tau];
                squaredDifferences = squaredDifferences + static_cast<double> (delta) * static_cast<double> (delta);
            }

            runningSum = runningSum + squaredDifferences;
            // tau x D first, then divided by the running sum.
            difference[tau] = runningSum > 1e-15 ? (tau * squaredDifferences) / runningSum : 1.0;
        }

        // The first lag under 0.16, then down to its local minimum.
        int tau = minLag;
        while (tau <= maxLag && ! (difference[tau] < 0.16))
            ++tau;
        if (tau > maxLag)
            return;
        while (tau < maxLag && difference[tau + 1] < difference[tau])
            ++tau;

        // A parabola through the minimum and its two neighbours.
        const double before = difference[tau - 1];
        const double at = difference[tau];
        const double after = difference[tau + 1];
        const double denominator = (before - 2.0 * at) + after;
        double shift = 0.0;
        if (std::abs (denominator) > 1e-12)
            shift = clamped (0.5 * (before - after) / denominator, -0.5, 0.5);

        const double hz = analysisRate / (tau + shift);
        if (65.0 <= hz && hz <= 1500.0)
            detectedHz = hz;
    }

    // ---- preparation and reset --------------------------------------------------------

    void ReferenceEngine::prepareToPlay (double sampleRate, const ReferenceParameters& parameters)
    {
        currentSampleRate = sampleRate;
        tracker.prepare (sampleRate);

        levelAttack = onePole (sampleRate, 0.003);
        levelRelease = onePole (sampleRate, 0.045);
        envelopeAttack = onePole (sampleRate, 0.005);
        envelopeRelease = onePole (sampleRate, 0.055);

        // 90 ms, to the nearest sample; in the default rounding mode an exact
        // half goes to the even neighbour (1984.5 samples at 22050 Hz is 1984).
        holdLength = static_cast<int> (std::nearbyint (sampleRate * 0.09));

        // Parameter ramps of 20 ms, the ensemble's of 40 ms, each settled on its
        // parameter's value; the glide of 12 ms, which reset places.
        const struct
        {
            ReferenceRamp<float>& ramp;
            double seconds;
            float value;
        } seeds[] = {
            { smoothedInputDb, 0.02, parameters.inputDb },
            { smoothedGateDb, 0.02, parameters.gateDb },
            { smoothedBrightness, 0.02, parameters.brightness },
            { smoothedMix, 0.02, parameters.mix },
            { smoothedLevelDb, 0.02, parameters.levelDb },
            { smoothedEnsemble, 0.04, parameters.ensemble },
        };
        for (const auto& seed : seeds)
        {
            seed.ramp.reset (sampleRate, seed.seconds);
            seed.ramp.setCurrentAndTargetValue (seed.value);
        }
        glideHz.reset (sampleRate, 0.012);

        reset();
    }

    void ReferenceEngine::reset()
    {
        tracker.clear();

        voicePhase[0] = 0.0;
        voicePhase[1] = 0.23;
        voicePhase[2] = 0.57;

        // Idle: the first pitch accepted after a reset is jumped to.
        holdCounter = holdLength;
        glideHz.setCurrentAndTargetValue (220.0);

        inputLevel = 0.0f;
        envelope = 0.0f;
        trackedHz = 0.0f;

        refreshFormantWeights (220.0);
    }

    // A Gaussian bump of 1.5 at 1500 Hz with a 1/e half-width of 1100 Hz, on top
    // of 1, for every harmonic n of every voice k.
    void ReferenceEngine::refreshFormantWeights (double hz) noexcept
    {
        for (int k = 0; k < numVoices; ++k)
            for (int n = 1; n <= numHarmonics; ++n)
            {
                // The products left to right: pitch, then detune, then n.
                const double x = (hz * detune[k] * n - 1500.0) / 1100.0;
                formantWeight[k][n - 1] = 1.0 + 1.5 * std::exp (-(x * x));
            }
    }

    // ---- the voice bank -----------------------------------------------------------------

    ReferenceEngine::StereoSample ReferenceEngine::renderVoices (double pitchHz, float envelopeNow,
                                                                 float brightness, float ensembleAmount) noexcept
    {
        const double fs = currentSampleRate;
        // The roll-off corner is 900 Hz + envelope x (1800 Hz + brightness x 4800 Hz).
        const double span = brightness * 4800.0 + 1800.0;
        float left = 0.0f;
        float right = 0.0f;

        for (int k = 0; k < numVoices; ++k)
        {
            const double f = pitchHz * detune[k];
            const double m = std::exp (-f / (envelopeNow * span + 900.0));
            const double theta = voicePhase[k] * 6.283185307179586;
            const double s1 = std::sin (theta);
            const double c1 = std::cos (theta);

            float v = 0.0f;
            double a = m;
            double sinL = s1;
            double cosL = c1;

            for (int l = 1; l <= numHarmonics; ++l)
            {
                // Full below 0.40 fs, silent from 0.48 fs.
                const double fade = clamped ((0.48 * fs - l * f) / (0.08 * fs), 0.0, 1.0);

                // Multiplied in this order in double, then rounded to float and
                // added in float.
                const double term = a * formantWeight[k][l - 1] * fade * sinL / l;
                v = v + static_cast<float> (term);

                a = a * m;
                const double sinNext = sinL * c1 + cosL * s1;
                const double cosNext = cosL * c1 - sinL * s1;
                sinL = sinNext;
                cosL = cosNext;
            }

            // The harmonics used the phase from before this step.
            const double p = voicePhase[k] + f / fs;
            voicePhase[k] = p - std::floor (p);

            const float g = k == 0 ? 1.0f : ensembleAmount * 0.55f;
            left = left + (g * v) * panLeft[k];
            right = right + (g * v) * panRight[k];
        }

        return { left, right };
    }

    // ---- the block renderer ---------------------------------------------------------------

    void ReferenceEngine::processBlock (float* channel0, float* channel1, int numSamples, int numInputChannels,
                                        const ReferenceParameters& parameters, float* pitchPerSample)
    {
        const DenormalsFlushed denormalsFlushed;

        smoothedInputDb.setTargetValue (parameters.inputDb);
        smoothedGateDb.setTargetValue (parameters.gateDb);
        smoothedBrightness.setTargetValue (parameters.brightness);
        smoothedMix.setTargetValue (parameters.mix);
        smoothedLevelDb.setTargetValue (parameters.levelDb);
        smoothedEnsemble.setTargetValue (parameters.ensemble);

        if (numSamples <= 0 || channel0 == nullptr)
            return;

        const float* const rightSource = numInputChannels > 1 && channel1 != nullptr ? channel1 : channel0;

        for (int n = 0; n < numSamples; ++n)
        {
            const Controls controls = nextControls();
            const float dryL = channel0[n];
            const float dryR = rightSource[n];

            const StereoSample wet = renderSample (dryL, controls);

            if (pitchPerSample != nullptr)
                pitchPerSample[n] = trackedHz;

            if (channel1 == nullptr)
            {
                channel0[n] = wetIntoDry ((wet.left + wet.right) * 0.5f, dryL, controls.mixFraction);
            }
            else
            {
                channel0[n] = wetIntoDry (wet.left, dryL, controls.mixFraction);
                channel1[n] = wetIntoDry (wet.right, dryR, controls.mixFraction);
            }
        }
    }

    // Every ramp moves exactly once a sample, in this order.
    ReferenceEngine::Controls ReferenceEngine::nextControls() noexcept
    {
        Controls controls {};
        controls.inputGain = gainOfDecibels (smoothedInputDb.getNextValue());
        controls.gateThreshold = gainOfDecibels (smoothedGateDb.getNextValue());
        controls.brightness = smoothedBrightness.getNextValue();
        controls.mixFraction = smoothedMix.getNextValue() * 0.01f;
        controls.levelGain = gainOfDecibels (smoothedLevelDb.getNextValue());
        controls.ensembleAmount = smoothedEnsemble.getNextValue();
        return controls;
    }

    // One sample from the gained guitar to the two saturated outputs, the steps
    // in the order the engine takes them: each reads what the one before wrote.
    ReferenceEngine::StereoSample ReferenceEngine::renderSample (float dryL, const Controls& controls) noexcept
    {
        // The analysed sample. One that is not finite, or that the gain
        // overflows, is analysed as silence.
        float x = dryL * controls.inputGain;
        if (! std::isfinite (x))
            x = 0.0f;

        // Level follower: attack while the magnitude is above the level.
        const float magnitude = std::abs (x);
        const float levelCoefficient = magnitude > inputLevel ? levelAttack : levelRelease;
        inputLevel = inputLevel + (magnitude - inputLevel) * levelCoefficient;

        // Two equal low-passes in series, both from x itself. A finite input of
        // full range and alternating sign can still overflow them; they then
        // start again from silence.
        ReferenceTracker& t = tracker;
        t.preFilterState1 = t.preFilterState1 + (x - t.preFilterState1) * t.preFilterCoeff;
        t.preFilterState2 = t.preFilterState2 + (t.preFilterState1 - t.preFilterState2) * t.preFilterCoeff;
        if (! std::isfinite (t.preFilterState2))
        {
            t.preFilterState1 = 0.0f;
            t.preFilterState2 = 0.0f;
        }

        // Decimator, ring, and an analysis every 64 pushes once the ring is full.
        t.decimationCount = t.decimationCount + 1;
        if (t.decimationCount >= t.decimation)
        {
            t.decimationCount = 0;
            t.ring[t.writePos] = t.preFilterState2;
            t.writePos = (t.writePos + 1) % 512;
            t.filled = std::min (t.filled + 1, 512);
            t.hopCount = t.hopCount + 1;

            if (t.hopCount >= 64 && t.filled >= 512)
            {
                t.hopCount = 0;
                t.analyse();

                // A pitch is taken only while the level is above the gate. After
                // a run-out hold it is jumped to; within the hold it is glided to.
                if (t.detectedHz > 0.0 && inputLevel > controls.gateThreshold)
                {
                    if (holdCounter >= holdLength)
                        glideHz.setCurrentAndTargetValue (t.detectedHz);
                    glideHz.setTargetValue (t.detectedHz);
                    refreshFormantWeights (t.detectedHz);
                    holdCounter = 0;
                }
            }
        }

        holdCounter = std::min (holdCounter + 1, holdLength);

        // The note and its envelope, which rises towards sqrt (4 x level).
        const bool noteOn = inputLevel > controls.gateThreshold && holdCounter < holdLength;
        const float envelopeTarget = noteOn ? clamped (std::sqrt (inputLevel * 4.0f), 0.0f, 1.0f) : 0.0f;
        const float envelopeCoefficient = envelopeTarget > envelope ? envelopeAttack : envelopeRelease;
        envelope = envelope + (envelopeTarget - envelope) * envelopeCoefficient;
        if (envelope < 1e-7f)
            envelope = 0.0f;

        // The glide moves on every sample, sounding or not.
        const double pitchHz = glideHz.getNextValue();
        trackedHz = noteOn ? static_cast<float> (pitchHz) : 0.0f;

        const StereoSample voices = renderVoices (pitchHz, envelope, controls.brightness, controls.ensembleAmount);

        const float drive = (envelope * 0.5f * controls.levelGain) / (controls.ensembleAmount * 0.65f + 1.0f);
        return { std::tanh (drive * voices.left), std::tanh (drive * voices.right) };
    }
} // namespace brassling::test
