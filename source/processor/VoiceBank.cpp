#include "BrasslingGuitar.h"
#include "VoiceBankLanes.h"

#include <cmath>

// The brass tone: three detuned voices of 24 harmonics each, with a 1/l
// slope, a roll-off whose corner opens with loudness and brightness, a
// formant bump, and a fade that mutes harmonics near Nyquist.
//
// The tone is defined to the bit, so every value is computed with the same
// operations in the same order as the plain harmonic-by-harmonic loop:
//     term = amplitude x weight x fade x sin(l theta) / l, rounded to float,
//     added to the voice sum in ascending l.
// The speed comes from layout: four consecutive samples run side by side in
// vector lanes (the block renderer hands them over in groups); a fade known
// to be exactly 1 is not divided out; and a division by a power of two is the
// exact multiplication it equals. Lane-by-lane vector arithmetic rounds each
// lane exactly as the scalar operation does, with the baseline instructions
// and with AVX alike (never with fused multiply-add).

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

    constexpr int numVoices = BrasslingGuitar::numVoices;
    constexpr int numHarmonics = BrasslingGuitar::numHarmonics;
    constexpr int lanes = voiceBankLanes;

    typedef double Doubles __attribute__ ((vector_size (sizeof (double) * lanes)));
    typedef float Floats __attribute__ ((vector_size (sizeof (float) * lanes)));

    constexpr bool isPowerOfTwo (int n) noexcept { return (n & (n - 1)) == 0; }

    // 1 / l where l is a power of two, exact; the loop below reads it rather
    // than dividing to get it.
    struct PowerOfTwoReciprocals
    {
        double of[numHarmonics + 1] {};

        constexpr PowerOfTwoReciprocals()
        {
            for (int l = 1; l <= numHarmonics; l *= 2)
                of[l] = 1.0 / l;
        }
    };

    constexpr PowerOfTwoReciprocals powerOfTwoReciprocals;

    // Everything the harmonic sums need, lane by lane.
    struct VoiceLanes
    {
        Doubles hz[numVoices];
        Doubles ratio[numVoices];
        Doubles sin1[numVoices];
        Doubles cos1[numVoices];

        // Per voice: harmonics 1..fullUpTo have a fade of exactly 1 in every
        // lane; from silentFrom on, exactly 0 in every lane.
        int fullUpTo[numVoices];
        int silentFrom[numVoices];

        double fadeEnd;
        double fadeWidth;
    };

    // Each voice's sum of its 24 harmonics in every lane: ascending l, each
    // term amplitude x weight x fade x sin(l theta) / l multiplied in that
    // order, rounded to float and added in float. The same source is compiled
    // twice, for the baseline instruction set and for AVX.
    // Interleaved is the number of voices whose recurrences run interleaved,
    // as many as the registers hold. Unfaded is for when every harmonic of
    // every lane lies below the fade band.
    template <int interleaved, bool faded>
    __attribute__ ((always_inline)) inline void sumVoiceHarmonics (const VoiceLanes& in, const double (&formantWeight)[numVoices][numHarmonics],
                                                                   Floats (&sums)[numVoices]) noexcept
    {
        static_assert (numVoices % interleaved == 0, "whole groups of voices");

        for (int first = 0; first < numVoices; first += interleaved)
        {
            Doubles amplitude[interleaved];
            Doubles sinL[interleaved];
            Doubles cosL[interleaved];
            Floats sum[interleaved];

            for (int k = 0; k < interleaved; ++k)
            {
                amplitude[k] = in.ratio[first + k];
                sinL[k] = in.sin1[first + k];
                cosL[k] = in.cos1[first + k];
                sum[k] = Floats {};
            }

// Kept rolled, three harmonics a turn: the divisions then overlap the
// recurrence instead of queueing up after it.
#pragma GCC unroll 3
            for (int harmonic = 1; harmonic <= numHarmonics; ++harmonic)
            {
                for (int k = 0; k < interleaved; ++k)
                {
                    const int voice = first + k;
                    const Doubles weighted = amplitude[k] * formantWeight[voice][harmonic - 1];
                    Doubles numerator;

                    // A fade of exactly 1 changes nothing when multiplied in.
                    if (! faded || harmonic <= in.fullUpTo[voice])
                    {
                        numerator = weighted * sinL[k];
                    }
                    else
                    {
                        // The Nyquist fade as the plain loop has it:
                        // clamp ((fadeEnd - l x voiceHz) / fadeWidth, 0, 1).
                        const Doubles zero {};
                        const Doubles one = zero + 1.0;
                        Doubles fade = zero;

                        if (harmonic < in.silentFrom[voice])
                        {
                            fade = (in.fadeEnd - harmonic * in.hz[voice]) / in.fadeWidth;
                            fade = fade < zero ? zero : (fade > one ? one : fade);
                        }

                        numerator = (weighted * fade) * sinL[k];
                    }

                    // Dividing by a power of two is an exact scaling, as is
                    // multiplying by its exact reciprocal.
                    const Doubles term = isPowerOfTwo (harmonic) ? numerator * powerOfTwoReciprocals.of[harmonic]
                                                                 : numerator / static_cast<double> (harmonic);
                    sum[k] += __builtin_convertvector (term, Floats);

                    if (harmonic < numHarmonics)
                    {
                        const Doubles ratio = in.ratio[voice];
                        const Doubles sin1 = in.sin1[voice];
                        const Doubles cos1 = in.cos1[voice];
                        amplitude[k] = amplitude[k] * ratio;

                        // Angle addition: the next harmonic's sine and cosine without another trig call.
                        const Doubles sinNext = sinL[k] * cos1 + cosL[k] * sin1;
                        const Doubles cosNext = cosL[k] * cos1 - sinL[k] * sin1;
                        sinL[k] = sinNext;
                        cosL[k] = cosNext;
                    }
                }
            }

            for (int k = 0; k < interleaved; ++k)
                sums[first + k] = sum[k];
        }
    }

    bool allBelowFadeBand (const VoiceLanes& in) noexcept
    {
        return in.fullUpTo[0] == numHarmonics && in.fullUpTo[1] == numHarmonics && in.fullUpTo[2] == numHarmonics;
    }

    void sumVoiceHarmonicsBaseline (const VoiceLanes& in, const double (&formantWeight)[numVoices][numHarmonics],
                                    Floats (&sums)[numVoices]) noexcept
    {
        if (allBelowFadeBand (in))
            sumVoiceHarmonics<1, false> (in, formantWeight, sums);
        else
            sumVoiceHarmonics<1, true> (in, formantWeight, sums);
    }

    BRASSLING_AVX_VARIANT void sumVoiceHarmonicsAvx (const VoiceLanes& in, const double (&formantWeight)[numVoices][numHarmonics],
                                                     Floats (&sums)[numVoices]) noexcept
    {
        if (allBelowFadeBand (in))
            sumVoiceHarmonics<3, false> (in, formantWeight, sums);
        else
            sumVoiceHarmonics<3, true> (in, formantWeight, sums);
    }

    // The fade numerator fadeEnd - l x f never rises with l, so in each lane
    // the harmonics with a fade of exactly 1 come first and those with a fade
    // of exactly 0 last. Finds, for one voice, where every lane is still full
    // and where every lane is already silent.
    void findFadeLimits (VoiceLanes& in, int voice) noexcept
    {
        int fullUpTo = numHarmonics;
        int silentFrom = 1;

        for (int lane = 0; lane < lanes; ++lane)
        {
            const double hz = in.hz[voice][lane];
            const bool rising = hz > 0.0;

            if (rising && in.fadeEnd - numHarmonics * hz >= in.fadeWidth)
            {
                silentFrom = numHarmonics + 1;
                continue;
            }

            int full = 0;
            while (full < numHarmonics && in.fadeEnd - (full + 1) * hz >= in.fadeWidth)
                ++full;

            // Only a positive pitch makes the numerator fall; otherwise no
            // harmonic is taken as silent without its own division.
            int silent = numHarmonics + 1;
            if (rising)
            {
                silent = full + 1;
                while (silent <= numHarmonics && ! (in.fadeEnd - silent * hz <= 0.0))
                    ++silent;
            }

            fullUpTo = full < fullUpTo ? full : fullUpTo;
            silentFrom = silent > silentFrom ? silent : silentFrom;
        }

        in.fullUpTo[voice] = fullUpTo;
        in.silentFrom[voice] = silentFrom;
    }

    // The three voices' sums of one sample, gained and panned in voice order.
    BrasslingGuitar::StereoSample panVoices (const float (&voiceSum)[numVoices], float ensembleAmount) noexcept
    {
        BrasslingGuitar::StereoSample out { 0.0f, 0.0f };

        for (int voice = 0; voice < numVoices; ++voice)
        {
            const float gain = voice == 0 ? 1.0f : ensembleAmount * ensembleVoiceGain;
            out.left += (gain * voiceSum[voice]) * leftPan[voice];
            out.right += (gain * voiceSum[voice]) * rightPan[voice];
        }

        return out;
    }
}

void renderVoiceFrames (const double (&formantWeight)[numVoices][numHarmonics],
                        double sampleRate, const VoiceBankFrame (&frames)[voiceBankLanes],
                        BrasslingGuitar::StereoSample (&out)[voiceBankLanes], VectorInstructions instructions) noexcept BRASSLING_NONBLOCKING
{
    VoiceLanes in;
    in.fadeEnd = fadeEndPerRate * sampleRate;
    in.fadeWidth = fadeWidthPerRate * sampleRate;

    // The library calls first, so that the harmonic sums run with no call in them.
    for (int lane = 0; lane < lanes; ++lane)
    {
        const VoiceBankFrame& frame = frames[lane];
        const double cornerSpan = frame.brightness * brightnessSpanHz + fixedSpanHz;
        const double cornerHz = frame.envelope * cornerSpan + cornerBaseHz;

        for (int voice = 0; voice < numVoices; ++voice)
        {
            const double voiceHz = frame.pitchHz * BrasslingGuitar::ensembleDetune[voice];
            in.hz[voice][lane] = voiceHz;
            in.ratio[voice][lane] = std::exp (-voiceHz / cornerHz);

            const double theta = frame.phase[voice] * fullTurn;
            in.sin1[voice][lane] = std::sin (theta);
            in.cos1[voice][lane] = std::cos (theta);
        }
    }

    for (int voice = 0; voice < numVoices; ++voice)
        findFadeLimits (in, voice);

    Floats sums[numVoices];
    if (useAvx (instructions))
        sumVoiceHarmonicsAvx (in, formantWeight, sums);
    else
        sumVoiceHarmonicsBaseline (in, formantWeight, sums);

    for (int lane = 0; lane < lanes; ++lane)
    {
        const float voiceSums[numVoices] = { sums[0][lane], sums[1][lane], sums[2][lane] };
        out[lane] = panVoices (voiceSums, frames[lane].ensembleAmount);
    }
}

BrasslingGuitar::StereoSample BrasslingGuitar::renderVoices (double pitchHz, float envelopeNow,
                                                             float brightness, float ensembleAmount) noexcept BRASSLING_NONBLOCKING
{
    // One sample is a group whose other lanes repeat it.
    const VoiceBankFrame frame { pitchHz, envelopeNow, brightness, ensembleAmount, { voicePhase[0], voicePhase[1], voicePhase[2] } };
    VoiceBankFrame frames[voiceBankLanes];
    for (auto& each : frames)
        each = frame;

    StereoSample out[voiceBankLanes];
    renderVoiceFrames (formantWeight, currentSampleRate, frames, out);

    advanceVoicePhases (voicePhase, pitchHz, currentSampleRate);
    return out[0];
}
