#pragma once

#include <cstdint>

// The pitch detector's whole state: a ring of decimated, low-passed input
// samples, the scratch of one analysis, the counters the renderer advances,
// the constants derived from the host rate and the two pre-filter stages.
// Everything is fixed-size so that preparing and analysing never allocates.
struct PitchTracker
{
    static constexpr int ringLength = 512;
    static constexpr int windowLength = 256;
    static constexpr int differenceLength = 256;
    static constexpr int hopLength = 64;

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

    // Whether the next decimated sample pushed completes a hop on a full
    // ring, and so brings an analysis. hopCount keeps counting while the ring
    // fills, so the first analysis after a reset comes with the push that
    // fills the ring.
    bool nextPushAnalyses() const noexcept
    {
        return hopCount + 1 >= hopLength && filled + 1 >= ringLength;
    }

    // One YIN-style detection over the full ring; leaves the result in
    // detectedHz (0 when no pitch is found). Needs a full ring.
    void analyse() noexcept;
};
