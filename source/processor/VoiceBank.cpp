#include "BrasslingGuitar.h"

#include <cmath>

// The brass tone: three detuned voices of 24 harmonics each, with a 1/l
// slope, a roll-off whose corner opens with loudness and brightness, a
// formant bump, and a fade that mutes harmonics near Nyquist.

namespace
{
    constexpr double cornerBaseHz = 900.0;
    constexpr double fixedSpanHz = 1800.0;
    constexpr double brightnessSpanHz = 4800.0;
    constexpr double fadeEndPerRate = 0.48;
    constexpr double fadeWidthPerRate = 0.08;
    constexpr double fullTurn = 6.283185307179586;

    constexpr float ensembleVoiceGain = 0.55f;

    // The centre pan is the four-digit 0.7071, not 1/sqrt(2) to full precision.
    constexpr float leftPan[BrasslingGuitar::numVoices] = { 0.7071f, 0.95f, 0.31f };
    constexpr float rightPan[BrasslingGuitar::numVoices] = { 0.7071f, 0.31f, 0.95f };
}

BrasslingGuitar::StereoSample BrasslingGuitar::renderVoices (double pitchHz, float envelopeNow,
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

            // Angle addition: the next harmonic's sine and cosine without another trig call.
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
