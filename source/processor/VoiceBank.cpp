#include "BrasslingGuitar.h"
#include "VoiceBankLanes.h"

#include <emmintrin.h>

#include <cmath>

// The brass tone: three detuned voices of 24 harmonics each, with a 1/l
// slope, a roll-off whose corner opens with loudness and brightness, a
// formant bump, and a fade that mutes harmonics near Nyquist.
//
// The tone is defined to the bit, so every value is computed with the same
// operations in the same order as the plain harmonic-by-harmonic loop:
//     term = amplitude x weight x fade x sin(l theta) / l, rounded to float,
//     added to the voice sum in ascending l.
// The speed comes from layout: two samples run side by side in the two lanes
// of a vector register (the block renderer hands them over in pairs); a fade
// known to be exactly 1 or 0 is not divided out; and a division by a power of
// two is the exact multiplication it equals.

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

    constexpr bool isPowerOfTwo (int n) noexcept { return (n & (n - 1)) == 0; }

    // x / divisor, lane by lane. Dividing by a power of two scales by an exact
    // power of two, which is what multiplying by its exact reciprocal does too.
    inline __m128d divideByHarmonics (__m128d x, int lowLane, int highLane) noexcept
    {
        if (isPowerOfTwo (lowLane) && isPowerOfTwo (highLane))
            return _mm_mul_pd (x, _mm_set_pd (1.0 / highLane, 1.0 / lowLane));

        return _mm_div_pd (x, _mm_set_pd (highLane, lowLane));
    }

    // The Nyquist fade of one harmonic in each lane:
    //     clamp ((fadeEnd - l x voiceHz) / fadeWidth, 0, 1).
    // The numerator is formed as in the plain loop. Where it is at least the
    // width, the quotient is at least 1 and the clamp gives exactly 1; where it
    // is at most 0, the clamp gives exactly 0. Only harmonics inside the fade
    // band are divided.
    struct FadeBand
    {
        __m128d end;
        __m128d width;
    };

    inline __m128d nyquistFade (const FadeBand& band, __m128d harmonicHz) noexcept
    {
        const __m128d numerator = _mm_sub_pd (band.end, harmonicHz);
        const int full = _mm_movemask_pd (_mm_cmpge_pd (numerator, band.width));
        const int silent = _mm_movemask_pd (_mm_cmple_pd (numerator, _mm_setzero_pd()));

        if (full == 3)
            return _mm_set1_pd (1.0);

        if (silent == 3)
            return _mm_setzero_pd();

        const __m128d quotient = _mm_div_pd (numerator, band.width);
        const __m128d one = _mm_set1_pd (1.0);
        const __m128d belowZero = _mm_cmplt_pd (quotient, _mm_setzero_pd());
        const __m128d aboveOne = _mm_cmpgt_pd (quotient, one);
        const __m128d upperClamped = _mm_or_pd (_mm_and_pd (aboveOne, one), _mm_andnot_pd (aboveOne, quotient));
        return _mm_andnot_pd (belowZero, upperClamped);
    }

    // The running values of one voice in two samples, lane by lane.
    struct VoiceLanes
    {
        __m128d hz;
        __m128d ratio;
        __m128d sin1;
        __m128d cos1;
    };

    // One voice's sum of its 24 harmonics, for two samples: each lane in
    // ascending l, each term amplitude x weight x fade x sin(l theta) / l
    // multiplied in that order, rounded to float and added in float.
    // Unfaded is for when every harmonic lies below the fade band: each fade
    // is then exactly 1, and multiplying by it changes nothing.
    template <bool faded>
    __m128 sumVoiceHarmonics (const VoiceLanes& voice, const double* weight, const FadeBand& band) noexcept
    {
        __m128d amplitude = voice.ratio;
        __m128d sinL = voice.sin1;
        __m128d cosL = voice.cos1;
        __m128 sum = _mm_setzero_ps();

#pragma GCC unroll 24
        for (int harmonic = 1; harmonic <= BrasslingGuitar::numHarmonics; ++harmonic)
        {
            const __m128d weighted = _mm_mul_pd (amplitude, _mm_set1_pd (weight[harmonic - 1]));
            __m128d numerator;

            if constexpr (faded)
                numerator = _mm_mul_pd (_mm_mul_pd (weighted, nyquistFade (band, _mm_mul_pd (_mm_set1_pd (harmonic), voice.hz))), sinL);
            else
                numerator = _mm_mul_pd (weighted, sinL);

            sum = _mm_add_ps (sum, _mm_cvtpd_ps (divideByHarmonics (numerator, harmonic, harmonic)));

            if (harmonic < BrasslingGuitar::numHarmonics)
            {
                amplitude = _mm_mul_pd (amplitude, voice.ratio);

                // Angle addition: the next harmonic's sine and cosine without another trig call.
                const __m128d sinNext = _mm_add_pd (_mm_mul_pd (sinL, voice.cos1), _mm_mul_pd (cosL, voice.sin1));
                const __m128d cosNext = _mm_sub_pd (_mm_mul_pd (cosL, voice.cos1), _mm_mul_pd (sinL, voice.sin1));
                sinL = sinNext;
                cosL = cosNext;
            }
        }

        return sum;
    }

    float lowLane (__m128 x) noexcept { return _mm_cvtss_f32 (x); }
    float secondLane (__m128 x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1))); }

    // The three voices' sums of one sample, gained and panned in voice order.
    BrasslingGuitar::StereoSample panVoices (const float (&voiceSum)[BrasslingGuitar::numVoices], float ensembleAmount) noexcept
    {
        BrasslingGuitar::StereoSample out { 0.0f, 0.0f };

        for (int voice = 0; voice < BrasslingGuitar::numVoices; ++voice)
        {
            const float gain = voice == 0 ? 1.0f : ensembleAmount * ensembleVoiceGain;
            out.left += (gain * voiceSum[voice]) * leftPan[voice];
            out.right += (gain * voiceSum[voice]) * rightPan[voice];
        }

        return out;
    }
}

void renderVoiceFrames (const double (&formantWeight)[BrasslingGuitar::numVoices][BrasslingGuitar::numHarmonics],
                        double sampleRate, const VoiceBankFrame& first, const VoiceBankFrame& second,
                        BrasslingGuitar::StereoSample& firstOut, BrasslingGuitar::StereoSample& secondOut) noexcept
{
    constexpr int numVoices = BrasslingGuitar::numVoices;
    const VoiceBankFrame* const frames[2] = { &first, &second };

    double voiceHz[numVoices][2];
    double ratio[numVoices][2];
    double sin1[numVoices][2];
    double cos1[numVoices][2];

    // The library calls first, so that the harmonic sums run with no call in them.
    for (int lane = 0; lane < 2; ++lane)
    {
        const VoiceBankFrame& frame = *frames[lane];
        const double cornerSpan = frame.brightness * brightnessSpanHz + fixedSpanHz;
        const double cornerHz = frame.envelope * cornerSpan + cornerBaseHz;

        for (int voice = 0; voice < numVoices; ++voice)
        {
            voiceHz[voice][lane] = frame.pitchHz * BrasslingGuitar::ensembleDetune[voice];
            ratio[voice][lane] = std::exp (-voiceHz[voice][lane] / cornerHz);

            const double theta = frame.phase[voice] * fullTurn;
            sin1[voice][lane] = std::sin (theta);
            cos1[voice][lane] = std::cos (theta);
        }
    }

    const double fadeEnd = fadeEndPerRate * sampleRate;
    const double fadeWidth = fadeWidthPerRate * sampleRate;
    const FadeBand band { _mm_set1_pd (fadeEnd), _mm_set1_pd (fadeWidth) };

    float firstSums[numVoices];
    float secondSums[numVoices];

    for (int voice = 0; voice < numVoices; ++voice)
    {
        const VoiceLanes lanes { _mm_loadu_pd (voiceHz[voice]), _mm_loadu_pd (ratio[voice]),
                                 _mm_loadu_pd (sin1[voice]), _mm_loadu_pd (cos1[voice]) };

        // The fade numerator falls with the harmonic number, so when the top
        // harmonic is below the fade band, all of them are.
        const bool belowFadeBand = fadeEnd - BrasslingGuitar::numHarmonics * voiceHz[voice][0] >= fadeWidth
                                && fadeEnd - BrasslingGuitar::numHarmonics * voiceHz[voice][1] >= fadeWidth;

        const __m128 sums = belowFadeBand ? sumVoiceHarmonics<false> (lanes, formantWeight[voice], band)
                                          : sumVoiceHarmonics<true> (lanes, formantWeight[voice], band);
        firstSums[voice] = lowLane (sums);
        secondSums[voice] = secondLane (sums);
    }

    firstOut = panVoices (firstSums, first.ensembleAmount);
    secondOut = panVoices (secondSums, second.ensembleAmount);
}

BrasslingGuitar::StereoSample BrasslingGuitar::renderVoices (double pitchHz, float envelopeNow,
                                                           float brightness, float ensembleAmount) noexcept
{
    // One sample is a pair whose second lane repeats the first.
    const VoiceBankFrame frame { pitchHz, envelopeNow, brightness, ensembleAmount,
                                 { voicePhase[0], voicePhase[1], voicePhase[2] } };
    StereoSample out {};
    StereoSample repeat {};
    renderVoiceFrames (formantWeight, currentSampleRate, frame, frame, out, repeat);

    advanceVoicePhases (voicePhase, pitchHz, currentSampleRate);
    return out;
}
