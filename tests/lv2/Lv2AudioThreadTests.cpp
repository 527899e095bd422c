// The LV2 module's run(), the audio thread's whole share of an LV2 instance,
// watched for heap allocations block by block: the first block after the
// host activates it (where the module tells the host every value), a block
// that answers patch:Get, blocks that set parameters the LV2 way, and the
// first block after a reactivation.

#include "CountedAllocations.h"
#include "Lv2Host.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace brassling::test;

namespace
{
    namespace parameterIds = brassling::parameterIds;

    const std::string pluginUri = "https://vorq.example/plugins/brassling-guitar";
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 256;
    constexpr double pi = 3.14159265358979323846;

    std::string parameterUri (const char* id) { return pluginUri + ":" + id; }

    class Lv2AudioThread : public ::testing::Test
    {
    protected:
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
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

        // The host writes its messages unwatched; the plug-in's run is watched.
        long allocationsInOneBlock()
        {
            host.writeControlInput();
            AllocationWatch watch;
            host.runPlugin (blockSize);
            return watch.count();
        }
    };
}

TEST_F (Lv2AudioThread, RunAllocatesNothingWhetherAnnouncingAnsweringOrBeingSet)
{
    ASSERT_EQ (host.error(), "");

    EXPECT_EQ (allocationsInOneBlock(), 0) << "the first block after activation, which announces every value";
    EXPECT_EQ (host.reportedParameters().size(), parameterIds::all.size());

    loadAudio();
    for (int block = 0; block < 20; ++block)
        EXPECT_EQ (allocationsInOneBlock(), 0) << "block " << block << " of a held note";

    host.askForParameterValues();
    EXPECT_EQ (allocationsInOneBlock(), 0) << "the block answering patch:Get";
    EXPECT_EQ (host.reportedParameters().size(), parameterIds::all.size());

    host.setParameter (parameterUri (parameterIds::mix), 50.0f);
    host.setParameter (parameterUri (parameterIds::brightness), 0.2f);
    host.setSwitch (parameterUri (parameterIds::ensemble), true);
    EXPECT_EQ (allocationsInOneBlock(), 0) << "the block setting mix, brightness and the ensemble";

    for (int block = 0; block < 20; ++block)
        EXPECT_EQ (allocationsInOneBlock(), 0) << "block " << block << " with the ensemble on";

    host.reactivate();
    EXPECT_EQ (allocationsInOneBlock(), 0) << "the first block after a reactivation";
    EXPECT_EQ (host.reportedParameters().size(), parameterIds::all.size());
}

TEST (AllocationWatchSelfTest, CountsWhatTheWatchedThreadAllocates)
{
    AllocationWatch watch;
    auto* memory = new std::vector<int> (100);
    delete memory;
    EXPECT_GE (watch.count(), 2);
}
