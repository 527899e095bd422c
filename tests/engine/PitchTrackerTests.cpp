#include "EngineHost.h"

// The detector on its own: a full ring of known content, one analysis.

using namespace brassling::test;

namespace
{
    // A sine of amplitude 0.5 starting at phase 0, written oldest first from
    // ring index `writePos`, which then points at the oldest sample again.
    void fillWithSine (PitchTracker& tracker, double hz, std::uint64_t writePos = 0)
    {
        for (int i = 0; i < PitchTracker::ringLength; ++i)
        {
            const auto index = (writePos + static_cast<std::uint64_t> (i)) % PitchTracker::ringLength;
            tracker.ring[index] = static_cast<float> (0.5 * std::sin (twoPi * hz * i / tracker.analysisRate));
        }
        tracker.writePos = writePos;
        tracker.filled = PitchTracker::ringLength;
    }

    void fillWithConstant (PitchTracker& tracker, float value)
    {
        for (auto& sample : tracker.ring)
            sample = value;
        tracker.writePos = 0;
        tracker.filled = PitchTracker::ringLength;
    }
}

TEST (PitchTracker, ReportsSinesAsTheDetectorDefinesThem)
{
    struct Case
    {
        double sampleRate;
        double sineHz;
        double expectedHz; // 0: no pitch
        double tolerance;
        const char* why;
    };

    const Case cases[] = {
        { 48000, 82.41, 82.41, 0.02, "low E" },
        { 48000, 110.0, 110.0, 0.02, "" },
        { 48000, 220.0, 220.01, 0.01, "" },
        { 48000, 64.75, 0.0, 0.0, "just under the low end of the window" },
        { 48000, 65.0, 65.00, 0.005, "on the low end of the window" },
        { 48000, 66.0, 66.00, 0.005, "just inside the low end of the window" },
        { 48000, 70.0, 70.00, 0.005, "" },
        { 48000, 440.0, 440.2, 0.05, "short lags: a few tenths of a percent off" },
        { 48000, 1318.5, 1326.0, 0.5, "" },
        { 48000, 1400.0, 1402.4, 0.05, "" },
        { 48000, 2000.0, 1002.6, 0.05, "period 6 lags, under minLag: reported at the subharmonic of lag 12" },
        { 48000, 60.0, 0.0, 0.0, "descent stops at maxLag, 12000 / 185.5 = 64.69 Hz, under the window" },
        { 48000, 1489.5, 1499.96, 0.01, "refined to just under the top of the window" },
        { 48000, 1489.75, 0.0, 0.0, "refined to just over the top of the window" },
        { 48000, 1500.0, 0.0, 0.0, "refined to about 1510 Hz, over the window" },
        { 48000, 3000.0, 0.0, 0.0, "first dip at lag 8, refined to about 1506 Hz" },
        { 44100, 82.41, 82.41, 0.02, "" },
        { 44100, 220.0, 220.0, 0.02, "" },
    };

    PitchTracker tracker;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sineHz << " Hz at " << c.sampleRate << " Hz: " << c.why);
        tracker.prepare (c.sampleRate);
        fillWithSine (tracker, c.sineHz);
        tracker.analyse();

        if (c.expectedHz == 0.0)
            EXPECT_EQ (tracker.detectedHz, 0.0);
        else
            EXPECT_NEAR (tracker.detectedHz, c.expectedHz, c.tolerance);
    }
}

TEST (PitchTracker, NearSilenceGivesNoPitchOnEitherSideOfTheEnergyFloor)
{
    PitchTracker tracker;
    tracker.prepare (48000.0);

    // An earlier analysis found a pitch; each of these clears it.
    fillWithSine (tracker, 220.0);
    tracker.analyse();
    ASSERT_GT (tracker.detectedHz, 0.0);

    // 512 x (1e-6)^2 = 5.12e-10: under the floor, the analysis stops at once.
    fillWithConstant (tracker, 1e-6f);
    tracker.analyse();
    EXPECT_EQ (tracker.detectedHz, 0.0);

    // 512 x (2e-6)^2 = 2.048e-9: over the floor, but every difference is 0,
    // so every normalised value is 1 and no lag dips under the threshold.
    tracker.detectedHz = 123.0;
    fillWithConstant (tracker, 2e-6f);
    tracker.analyse();
    EXPECT_EQ (tracker.detectedHz, 0.0);

    tracker.detectedHz = 123.0;
    fillWithConstant (tracker, 0.0f);
    tracker.analyse();
    EXPECT_EQ (tracker.detectedHz, 0.0);
}

TEST (PitchTracker, ResultDoesNotDependOnWhereTheRingStarts)
{
    PitchTracker tracker;
    tracker.prepare (48000.0);

    for (double hz : { 82.41, 196.0, 440.0, 1000.0 })
    {
        fillWithSine (tracker, hz, 0);
        tracker.analyse();
        const double unrotated = tracker.detectedHz;
        ASSERT_GT (unrotated, 0.0) << hz;

        for (std::uint64_t writePos : { 1u, 255u, 256u, 511u })
        {
            SCOPED_TRACE (testing::Message() << hz << " Hz, writePos " << writePos);
            fillWithSine (tracker, hz, writePos);
            tracker.analyse();
            EXPECT_EQ (tracker.detectedHz, unrotated);
        }
    }
}

TEST (PitchTracker, LowestPitchAt22050HzIsSetByTheLagCap)
{
    // 254 lags at 22050 Hz: the lowest pitch there is 22050 / 254.5, about
    // 86.6 Hz. A lower tone descends to the cap, where the refinement is
    // clamped to +0.5: it reads as that floor.
    PitchTracker tracker;
    tracker.prepare (22050.0);

    fillWithSine (tracker, 90.0);
    tracker.analyse();
    EXPECT_NEAR (tracker.detectedHz, 90.0, 0.05);

    fillWithSine (tracker, 82.41);
    tracker.analyse();
    EXPECT_EQ (tracker.detectedHz, 22050.0 / 254.5);
}

TEST (PitchTracker, ClearEmptiesTheRingButKeepsTheDerivedConstants)
{
    PitchTracker tracker;
    tracker.prepare (44100.0);
    fillWithSine (tracker, 220.0, 77);
    tracker.decimationCount = 2;
    tracker.hopCount = 40;
    tracker.preFilterState1 = 0.25f;
    tracker.preFilterState2 = 0.5f;
    tracker.analyse();
    ASSERT_GT (tracker.detectedHz, 0.0);

    tracker.clear();

    expectTrackerCleared (tracker);
    EXPECT_EQ (tracker.decimation, 3);
    EXPECT_EQ (tracker.analysisRate, 14700.0);
    EXPECT_EQ (tracker.minLag, 9);
    EXPECT_EQ (tracker.maxLag, 227);
    EXPECT_NEAR (tracker.preFilterCoeff, 0.29966f, 2e-6f);
}

// The feed: the ring takes every decimation-th input sample, and an analysis
// runs with the push that fills it and then with every 64th push after that.
// What it pushes is the input twice low-passed, so a 220 Hz tone fed in is
// found by those analyses.
TEST (PitchTracker, FeedAnalysesWhenTheRingFillsAndThenEveryHop)
{
    for (const double sampleRate : { 22050.0, 44100.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        PitchTracker tracker;
        tracker.prepare (sampleRate);

        std::vector<long> analysedAt;
        double lastHz = 0.0;

        for (long n = 1; analysedAt.size() < 3; ++n)
        {
            const auto sample = static_cast<float> (0.5 * std::sin (twoPi * 220.0 * static_cast<double> (n) / sampleRate));

            if (tracker.feed (sample))
            {
                analysedAt.push_back (n);
                lastHz = tracker.detectedHz;
            }
        }

        const long decimation = tracker.decimation;
        EXPECT_EQ (analysedAt[0], PitchTracker::ringLength * decimation);
        EXPECT_EQ (analysedAt[1] - analysedAt[0], PitchTracker::hopLength * decimation);
        EXPECT_EQ (analysedAt[2] - analysedAt[1], PitchTracker::hopLength * decimation);
        EXPECT_EQ (tracker.filled, PitchTracker::ringLength);
        EXPECT_NEAR (lastHz, 220.0, 0.5);
    }
}
