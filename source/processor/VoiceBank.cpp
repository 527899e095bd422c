#include "BrasslingGuitar.h"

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
// The speed comes from layout: voices 0 and 1 run side by side in the two
// lanes of a vector register; voice 2's divisions are paired two harmonics
// at a time; a fade known to be exactly 1 or 0 is not divided out; and a
// division by a power of two is the exact multiplication it equals.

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

    // Adds the low float lane of each of two terms to a running sum, first
    // the lower harmonic, then the higher.
    inline float addInOrder (float sum, __m128 terms) noexcept
    {
        sum += _mm_cvtss_f32 (terms);
        sum += _mm_cvtss_f32 (_mm_shuffle_ps (terms, terms, _MM_SHUFFLE (1, 1, 1, 1)));
        return sum;
    }

    // The running state of the three voices' harmonic sums.
    struct HarmonicSums
    {
        // Voices 0 and 1, lane by lane.
        __m128d hz01, ratio01, s01, c01;
        // Voice 2 on its own.
        double hz2, ratio2, s2, c2;
        const double* weight0;
        const double* weight1;
        const double* weight2;
        FadeBand band;
    };

    struct VoiceSums
    {
        float voice0, voice1, voice2;
    };

    // The 24 harmonics of all three voices. Unfaded is for when every
    // harmonic of every voice lies below the fade band: each fade is then
    // exactly 1, and multiplying by it changes nothing.
    template <bool faded>
    VoiceSums sumHarmonics (const HarmonicSums& in) noexcept
    {
        __m128d amplitude01 = in.ratio01;
        __m128d sinL01 = in.s01;
        __m128d cosL01 = in.c01;
        __m128 sum01 = _mm_setzero_ps();

        double amplitude2 = in.ratio2;
        double sinL2 = in.s2;
        double cosL2 = in.c2;
        float sum2 = 0.0f;

        const auto advance = [&]
        {
            amplitude01 = _mm_mul_pd (amplitude01, in.ratio01);
            const __m128d sinNext = _mm_add_pd (_mm_mul_pd (sinL01, in.c01), _mm_mul_pd (cosL01, in.s01));
            const __m128d cosNext = _mm_sub_pd (_mm_mul_pd (cosL01, in.c01), _mm_mul_pd (sinL01, in.s01));
            sinL01 = sinNext;
            cosL01 = cosNext;

            amplitude2 *= in.ratio2;
            const double sinNext2 = sinL2 * in.c2 + cosL2 * in.s2;
            const double cosNext2 = cosL2 * in.c2 - sinL2 * in.s2;
            sinL2 = sinNext2;
            cosL2 = cosNext2;
        };

        // amplitude x weight x fade x sin, multiplied in that order.
        const auto numerator01 = [&] (int harmonic)
        {
            const __m128d weighted = _mm_mul_pd (amplitude01, _mm_set_pd (in.weight1[harmonic - 1], in.weight0[harmonic - 1]));

            if constexpr (faded)
                return _mm_mul_pd (_mm_mul_pd (weighted, nyquistFade (in.band, _mm_mul_pd (_mm_set1_pd (harmonic), in.hz01))), sinL01);
            else
                return _mm_mul_pd (weighted, sinL01);
        };

        const auto numerator2 = [&] (int harmonic)
        {
            const double weighted = amplitude2 * in.weight2[harmonic - 1];

            if constexpr (faded)
                return weighted * _mm_cvtsd_f64 (nyquistFade (in.band, _mm_set1_pd (harmonic * in.hz2))) * sinL2;
            else
                return weighted * sinL2;
        };

#pragma GCC unroll 1
        for (int harmonic = 1; harmonic <= BrasslingGuitar::numHarmonics; harmonic += 2)
        {
            const int next = harmonic + 1;

            const __m128d lower01 = numerator01 (harmonic);
            const double lower2 = numerator2 (harmonic);
            advance();

            const __m128d upper01 = numerator01 (next);
            const double upper2 = numerator2 (next);

            if (next < BrasslingGuitar::numHarmonics)
                advance();

            const __m128d lowerTerms01 = divideByHarmonics (lower01, harmonic, harmonic);
            const __m128d upperTerms01 = divideByHarmonics (upper01, next, next);
            const __m128d terms2 = divideByHarmonics (_mm_set_pd (upper2, lower2), harmonic, next);

            sum01 = _mm_add_ps (sum01, _mm_cvtpd_ps (lowerTerms01));
            sum01 = _mm_add_ps (sum01, _mm_cvtpd_ps (upperTerms01));
            sum2 = addInOrder (sum2, _mm_cvtpd_ps (terms2));
        }

        return { _mm_cvtss_f32 (sum01), _mm_cvtss_f32 (_mm_shuffle_ps (sum01, sum01, _MM_SHUFFLE (1, 1, 1, 1))), sum2 };
    }
}

BrasslingGuitar::StereoSample BrasslingGuitar::renderVoices (double pitchHz, float envelopeNow,
                                                           float brightness, float ensembleAmount) noexcept
{
    const double cornerSpan = brightness * brightnessSpanHz + fixedSpanHz;
    const double cornerHz = envelopeNow * cornerSpan + cornerBaseHz;

    double voiceHz[numVoices];
    double ratio[numVoices];
    double sin1[numVoices];
    double cos1[numVoices];

    // The library calls first, so that the harmonic sums run with no call in them.
    for (int voice = 0; voice < numVoices; ++voice)
    {
        voiceHz[voice] = pitchHz * ensembleDetune[voice];
        ratio[voice] = std::exp (-voiceHz[voice] / cornerHz);

        const double theta = voicePhase[voice] * fullTurn;
        sin1[voice] = std::sin (theta);
        cos1[voice] = std::cos (theta);
    }

    const double fadeEnd = fadeEndPerRate * currentSampleRate;
    const double fadeWidth = fadeWidthPerRate * currentSampleRate;

    const HarmonicSums in { _mm_set_pd (voiceHz[1], voiceHz[0]), _mm_set_pd (ratio[1], ratio[0]),
                            _mm_set_pd (sin1[1], sin1[0]), _mm_set_pd (cos1[1], cos1[0]),
                            voiceHz[2], ratio[2], sin1[2], cos1[2],
                            formantWeight[0], formantWeight[1], formantWeight[2],
                            { _mm_set1_pd (fadeEnd), _mm_set1_pd (fadeWidth) } };

    // The fade numerator falls with the harmonic number, so when the top
    // harmonic of every voice is below the fade band, all of them are.
    bool belowFadeBand = true;
    for (int voice = 0; voice < numVoices; ++voice)
        belowFadeBand = belowFadeBand && fadeEnd - numHarmonics * voiceHz[voice] >= fadeWidth;

    const auto sums = belowFadeBand ? sumHarmonics<false> (in) : sumHarmonics<true> (in);
    const float voiceSum[numVoices] = { sums.voice0, sums.voice1, sums.voice2 };

    StereoSample out { 0.0f, 0.0f };

    for (int voice = 0; voice < numVoices; ++voice)
    {
        const double phase = voicePhase[voice] + voiceHz[voice] / currentSampleRate;
        voicePhase[voice] = phase - std::floor (phase);

        const float gain = voice == 0 ? 1.0f : ensembleAmount * ensembleVoiceGain;
        out.left += (gain * voiceSum[voice]) * leftPan[voice];
        out.right += (gain * voiceSum[voice]) * rightPan[voice];
    }

    return out;
}
