#include "PitchAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// PitchTracker::analyse, the detection itself, kept apart from the record's
// preparation (PitchTracker.cpp) and feed (PitchTracker.h): it is the part
// with vector variants, which tests and benchmarks reach through analysePitch.
//
// A YIN-style detection: difference function over a 256-sample window,
// cumulative-mean normalisation, the first lag under an absolute threshold,
// descent to its local minimum and a parabolic refinement.
//
// The detection's result is defined to the bit, so the speed here comes from
// layout alone: eight lags of the difference function are summed side by side
// in vector registers (each lag still in ascending j, each difference formed
// in single precision and widened, squared and added in double), and lags are
// only computed as far as the search actually reads them. The lag sums are
// compiled for the x86-64 baseline and for AVX, lane by lane the same bits.

namespace
{
    constexpr double silenceEnergy = 1e-9;
    constexpr double absoluteThreshold = 0.16;
    constexpr double smallestRunningSum = 1e-15;
    constexpr double smallestCurvature = 1e-12;

    constexpr int lagsPerPass = 8;

    typedef float Floats __attribute__ ((vector_size (4 * sizeof (float))));
    typedef double Doubles __attribute__ ((vector_size (4 * sizeof (double))));

    Floats fourFloatsAt (const float* samples) noexcept
    {
        Floats values;
        std::memcpy (&values, samples, sizeof (values));
        return values;
    }

    // sums[0..7] = the window's sum of squared differences at lags
    // firstLag..firstLag+7. The same source is compiled twice, for the
    // baseline instruction set and for AVX.
    __attribute__ ((always_inline)) inline void sumEightLags (const float* frame, int firstLag, double* sums) noexcept
    {
        Doubles lags0123 {};
        Doubles lags4567 {};
        const float* const later = frame + firstLag;

        for (int j = 0; j < PitchTracker::windowLength; ++j)
        {
            const Floats now { frame[j], frame[j], frame[j], frame[j] };
            const Doubles delta0123 = __builtin_convertvector (now - fourFloatsAt (later + j), Doubles);
            const Doubles delta4567 = __builtin_convertvector (now - fourFloatsAt (later + j + 4), Doubles);
            lags0123 += delta0123 * delta0123;
            lags4567 += delta4567 * delta4567;
        }

        std::memcpy (sums, &lags0123, sizeof (lags0123));
        std::memcpy (sums + 4, &lags4567, sizeof (lags4567));
    }

    void sumEightLagsBaseline (const float* frame, int firstLag, double* sums) noexcept
    {
        sumEightLags (frame, firstLag, sums);
    }

    BRASSLING_AVX_VARIANT void sumEightLagsAvx (const float* frame, int firstLag, double* sums) noexcept
    {
        sumEightLags (frame, firstLag, sums);
    }

    // One lag on its own, for lag ranges too short for a pass of eight.
    double sumOneLag (const float* frame, int lag) noexcept
    {
        double sum = 0.0;
        for (int j = 0; j < PitchTracker::windowLength; ++j)
        {
            const double delta = static_cast<double> (frame[j] - frame[j + lag]);
            sum += delta * delta;
        }
        return sum;
    }

    // The normalised difference function, computed on demand in ascending lag
    // order. Every value it hands out is the one the full lag-by-lag
    // computation gives; lags the search never reaches are never summed.
    class LazyDifference
    {
    public:
        LazyDifference (const float* frameIn, double* differenceIn, int lastLagIn, bool avx) noexcept
            : frame (frameIn), difference (differenceIn), lastLag (lastLagIn), sumLags (avx ? sumEightLagsAvx : sumEightLagsBaseline)
        {
            difference[0] = 1.0;
        }

        // difference[lag] for 1 <= lag <= lastLag.
        double at (int lag) noexcept
        {
            while (normalisedUpTo < lag)
                extend();
            return difference[lag];
        }

    private:
        void extend() noexcept
        {
            int first = normalisedUpTo + 1;

            if (lastLag >= lagsPerPass)
            {
                // A pass ending past the last lag would read beyond the frame,
                // so the final pass starts early; it recomputes a few lags to
                // exactly the values they already have.
                first = std::min (first, lastLag - (lagsPerPass - 1));
                sumLags (frame, first, sums + first);
                summedUpTo = first + lagsPerPass - 1;
            }
            else
            {
                sums[first] = sumOneLag (frame, first);
                summedUpTo = first;
            }

            for (int lag = normalisedUpTo + 1; lag <= summedUpTo; ++lag)
            {
                const double sum = sums[lag];
                runningSum += sum;
                difference[lag] = runningSum > smallestRunningSum ? (lag * sum) / runningSum : 1.0;
            }

            normalisedUpTo = summedUpTo;
        }

        const float* const frame;
        double* const difference;
        const int lastLag;
        void (*const sumLags) (const float*, int, double*) noexcept;
        double sums[PitchTracker::differenceLength];
        double runningSum = 0.0;
        int summedUpTo = 0;
        int normalisedUpTo = 0;
    };
}

void PitchTracker::analyse() noexcept BRASSLING_NONBLOCKING
{
    analysePitch (*this, VectorInstructions::best);
}

void analysePitch (PitchTracker& tracker, VectorInstructions instructions) noexcept BRASSLING_NONBLOCKING
{
    constexpr int ringLength = PitchTracker::ringLength;
    float* const frame = tracker.frame;
    const int minLag = tracker.minLag;
    const int maxLag = tracker.maxLag;
    double& detectedHz = tracker.detectedHz;

    // The ring in time order, oldest first: two straight copies.
    const auto oldest = static_cast<int> (tracker.writePos % static_cast<std::uint64_t> (ringLength));
    std::memcpy (frame, tracker.ring + oldest, sizeof (float) * static_cast<size_t> (ringLength - oldest));
    std::memcpy (frame + (ringLength - oldest), tracker.ring, sizeof (float) * static_cast<size_t> (oldest));

    double energy = 0.0;
    for (int i = 0; i < ringLength; ++i)
    {
        const float square = frame[i] * frame[i];
        energy += square;
    }

    detectedHz = 0.0;

    if (energy < silenceEnergy)
        return;

    // The search reads lags up to maxLag + 1 at most.
    LazyDifference normalised (frame, tracker.difference, maxLag + 1, useAvx (instructions));

    int lag = minLag;
    while (lag <= maxLag && ! (normalised.at (lag) < absoluteThreshold))
        ++lag;

    if (lag > maxLag)
        return;

    while (lag < maxLag && normalised.at (lag + 1) < normalised.at (lag))
        ++lag;

    const double a = normalised.at (lag - 1);
    const double b = normalised.at (lag);
    const double c = normalised.at (lag + 1);
    const double curvature = (a - 2.0 * b) + c;

    double offset = 0.0;
    if (std::abs (curvature) > smallestCurvature)
    {
        offset = 0.5 * (a - c) / curvature;
        offset = offset < -0.5 ? -0.5 : (offset > 0.5 ? 0.5 : offset);
    }

    const double hz = tracker.analysisRate / (lag + offset);

    if (hz >= PitchTracker::lowestPitchHz && hz <= PitchTracker::highestPitchHz)
        detectedHz = hz;
}
