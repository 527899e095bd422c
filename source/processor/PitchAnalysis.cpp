#include "PitchTracker.h"

#include <cmath>

// A YIN-style detection: difference function over a 256-sample window,
// cumulative-mean normalisation, the first lag under an absolute threshold,
// descent to its local minimum and a parabolic refinement.

namespace
{
    constexpr double lowestPitchHz = 65.0;
    constexpr double highestPitchHz = 1500.0;
    constexpr double silenceEnergy = 1e-9;
    constexpr double absoluteThreshold = 0.16;
    constexpr double smallestRunningSum = 1e-15;
    constexpr double smallestCurvature = 1e-12;
}

void PitchTracker::analyse() noexcept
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
