// The LV2 module's run(), the audio thread's whole share of an LV2 instance,
// watched for heap allocations block by block: the first block, which takes
// every setting from its port, a held note, blocks where the host moves
// ports (automation, a knob), values no host should send, and the first
// block after a reactivation.

#include "CountedAllocations.h"
#include "Lv2Host.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

using namespace brassling::test;

namespace
{
    namespace parameterIds = brassling::parameterIds;

    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 256;
    constexpr double pi = 3.14159265358979323846;

    class Lv2AudioThread : public ::testing::Test
    {
    protected:
        Lv2Host host { BRASSLING_LV2_BUNDLE, BRASSLING_LV2_URI, sampleRate, blockSize };
        std::vector<float> left = tone(), right = tone();
        std::vector<float> outLeft = std::vector<float> (blockSize), outRight = std::vector<float> (blockSize);

        // A G3 at a playing level, so the tracker and the voices work.
        static std::vector<float> tone()
        {
            std::vector<float> samples (blockSize);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.3f * static_cast<float> (std::sin (2.0 * pi * 196.0 * static_cast<double> (i) / sampleRate));
            return samples;
        }

        // Puts the tone on the audio inputs; the host's copy may allocate, so
        // it happens outside the watch.
        void loadAudio()
        {
            const float* inputs[] = { left.data(), right.data() };
            float* outputs[] = { outLeft.data(), outRight.data() };
            host.run (inputs, outputs, blockSize);
        }

        // The host readies its ports unwatched; the plug-in's run is
        // watched: its allocations and the mutexes it takes, together.
        long allocationsAndLocksInOneBlock()
        {
            host.prepareEventPorts();
            AllocationWatch watch;
            host.runPlugin (blockSize);
            return watch.count() + watch.lockCount();
        }
    };
}

TEST_F (Lv2AudioThread, RunAllocatesAndLocksNothingWhetherStartingPlayingOrHavingItsPortsMoved)
{
    ASSERT_EQ (host.error(), "");

    EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "the first block, which takes every port";

    loadAudio();
    for (int block = 0; block < 20; ++block)
        EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "block " << block << " of a held note";

    host.setPort (parameterIds::mix, 50.0f);
    host.setPort (parameterIds::brightness, 0.2f);
    host.setPort (parameterIds::ensemble, 1.0f);
    EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "the block moving mix, brightness and the ensemble";

    for (int block = 0; block < 20; ++block)
    {
        host.setPort (parameterIds::level, -20.0f + static_cast<float> (block));
        EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "block " << block << " of automated level, the ensemble on";
    }

    host.setPort (parameterIds::input, std::numeric_limits<float>::quiet_NaN());
    host.setPort (parameterIds::gate, std::numeric_limits<float>::infinity());
    EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "the block with a port not a number and one infinite";

    host.reactivate();
    EXPECT_EQ (allocationsAndLocksInOneBlock(), 0) << "the first block after a reactivation";
}

TEST (AllocationWatchSelfTest, CountsWhatTheWatchedThreadAllocatesAndTheMutexesItTakes)
{
    AllocationWatch watch;
    auto* memory = new std::vector<int> (100);
    delete memory;
    EXPECT_GE (watch.count(), 2);

    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    EXPECT_TRUE (mutex.try_lock());
    mutex.unlock();
    EXPECT_EQ (watch.lockCount(), 2);

    // The loaded module's own: instantiating the plug-in takes the
    // framework's locks, and they are counted.
    const auto locksBefore = watch.lockCount();
    const Lv2Host host { BRASSLING_LV2_BUNDLE, BRASSLING_LV2_URI, sampleRate, blockSize };
    ASSERT_EQ (host.error(), "");
    EXPECT_GT (watch.lockCount(), locksBefore);
}
