#include "PitchTracker.h"

#include <cmath>

namespace
{
    // The decimated signal runs between 12 kHz and just under 24 kHz for any
    // host rate from 12 kHz up, so the detector's cost does not grow with it.
    constexpr double targetAnalysisRateHz = 12000.0;

    // The analysis evaluates lag maxLag + 1, and difference holds lags 0..255.
    constexpr int largestMaxLag = PitchTracker::differenceLength - 2;

    // 2 pi x 2500 Hz: each pre-filter stage is a one-pole low-pass at 2.5 kHz.
    constexpr double preFilterRadiansPerSecond = 15707.963267948966;
}

void PitchTracker::prepare (double sampleRate) noexcept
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

void PitchTracker::clear() noexcept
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
