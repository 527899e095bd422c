#pragma once

#include "Nonblocking.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The pitch detector's whole state: a ring of decimated, low-passed input
// samples, the scratch of one analysis, its counters, the constants derived
// from the host rate and the two pre-filter stages. Only its own operations
// change them. Everything is fixed-size so that preparing, feeding and
// analysing never allocates.
struct PitchTracker
{
    static constexpr int ringLength = 512;
    static constexpr int windowLength = 256;
    static constexpr int differenceLength = 256;
    static constexpr int hopLength = 64;

    // The pitches an analysis may report; the lag range is derived from them.
    static constexpr double lowestPitchHz = 65.0;
    static constexpr double highestPitchHz = 1500.0;

    float ring[ringLength] {};
    float frame[ringLength] {};
    double difference[differenceLength] {};
    std::uint64_t writePos = 0;
    int filled = 0;
    int decimationCount = 0;
    int hopCount = 0;

    // Construction values are the ones prepare() derives for 48000 Hz.
    int decimation = 4;
    int minLag = 8;
    int maxLag = 185;
    double analysisRate = 12000.0;
    double detectedHz = 0.0;

    float preFilterCoeff = 0.0f;
    float preFilterState1 = 0.0f;
    float preFilterState2 = 0.0f;

    // Derives decimation, lag range, analysis rate and pre-filter coefficient
    // for a host sample rate, then clears.
    void prepare (double sampleRate) noexcept;

    // Empties the ring and the counters; keeps the derived constants.
    void clear() noexcept;

    // One analysed input sample: through the two pre-filter stages, into the
    // ring every decimation-th sample, and an analysis every hop once the
    // ring is full. True when an analysis ran; detectedHz holds its result.
    bool feed (float sample) noexcept BRASSLING_NONBLOCKING;

    // One YIN-style detection over the full ring; leaves the result in
    // detectedHz (0 when no pitch is found). Needs a full ring.
    void analyse() noexcept BRASSLING_NONBLOCKING;
};

inline bool PitchTracker::feed (float sample) noexcept BRASSLING_NONBLOCKING
{
    preFilterState1 = onePoleStep (preFilterState1, sample, preFilterCoeff);
    preFilterState2 = onePoleStep (preFilterState2, preFilterState1, preFilterCoeff);

    // Full-range samples of alternating sign can overflow a filter step even
    // though each is finite; the filter then restarts from silence.
    if (! std::isfinite (preFilterState2))
        preFilterState1 = preFilterState2 = 0.0f;

    if (++decimationCount < decimation)
        return false;

    decimationCount = 0;
    ring[writePos] = preFilterState2;
    writePos = (writePos + 1) % ringLength;
    filled = std::min (filled + 1, ringLength);

    // hopCount keeps counting while the ring fills, so the first analysis
    // after a reset comes with the push that fills the ring.
    if (++hopCount < hopLength || filled < ringLength)
        return false;

    hopCount = 0;
    analyse();
    return true;
}
