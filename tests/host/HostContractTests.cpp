// The host contract as a DAW meets it: bus names, the layouts the module
// accepts and refuses, the tail it reports and the sample size it processes.

#include "HostedPlugin.h"
#include "Vst3Interfaces.h"

namespace
{
    using Set = juce::AudioChannelSet;

    // The module's own audio processor interface, which the hosting
    // layer talks to on the host's behalf. The caller releases it.
    Steinberg::Vst::IAudioProcessor* audioProcessorOf (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                if (auto* component = client.getIComponentPtr())
                    component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
            }

            Steinberg::Vst::IAudioProcessor* processor = nullptr;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);
        return visitor.processor;
    }
}

using HostContractTest = HostedPluginTest;

TEST_F (HostContractTest, TheBusesAreGuitarInAndOutputOutBothStereo)
{
    ASSERT_EQ (plugin().getBusCount (true), 1);
    ASSERT_EQ (plugin().getBusCount (false), 1);

    EXPECT_EQ (plugin().getBus (true, 0)->getName(), "Guitar");
    EXPECT_EQ (plugin().getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin().getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (plugin().getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (plugin().getBus (true, 0)->isEnabled());
    EXPECT_TRUE (plugin().getBus (false, 0)->isEnabled());
}

// A disabled side and a discrete two-channel set do not survive the trip
// through a VST3 speaker arrangement, so the module never sees those asks;
// they are covered where the processor is driven directly.
TEST_F (HostContractTest, AcceptsMonoOrStereoInWithTheSameOrStereoOutAndNothingElse)
{
    for (const auto& c : brassling::test::speakerLayoutCases())
    {
        SCOPED_TRACE (c.description);
        const auto layout = layoutOf (c.input, c.output);

        EXPECT_EQ (plugin().checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (plugin().setBusesLayout (layout), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (plugin().getChannelLayoutOfBus (true, 0), c.input);
            EXPECT_EQ (plugin().getChannelLayoutOfBus (false, 0), c.output);
        }

        // Back to the default for the next case, as a host would reconfigure.
        ASSERT_TRUE (plugin().setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    }
}

TEST_F (HostContractTest, ReportsHalfASecondOfTailInSamplesAtEachRate)
{
    auto* processor = audioProcessorOf (plugin());
    ASSERT_NE (processor, nullptr);

    struct Case
    {
        double sampleRate;
        Steinberg::uint32 tailSamples;
    };

    for (const auto c : { Case { 44100.0, 22050 }, Case { 48000.0, 24000 }, Case { 96000.0, 48000 } })
    {
        SCOPED_TRACE (c.sampleRate);
        plugin().prepareToPlay (c.sampleRate, 512);

        EXPECT_EQ (processor->getTailSamples(), c.tailSamples);
        EXPECT_EQ (juce::roundToInt (plugin().getTailLengthSeconds() * c.sampleRate), static_cast<int> (c.tailSamples));
        EXPECT_EQ (plugin().getLatencySamples(), 0);

        plugin().releaseResources();
    }

    processor->release();
}

TEST_F (HostContractTest, RefusesSixtyFourBitProcessingAndAcceptsThirtyTwo)
{
    EXPECT_FALSE (plugin().supportsDoublePrecisionProcessing());

    auto* processor = audioProcessorOf (plugin());
    ASSERT_NE (processor, nullptr);

    EXPECT_EQ (processor->canProcessSampleSize (Steinberg::Vst::kSample64), Steinberg::kResultFalse);
    EXPECT_EQ (processor->canProcessSampleSize (Steinberg::Vst::kSample32), Steinberg::kResultTrue);

    Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, 512, 48000.0 };
    EXPECT_EQ (processor->setupProcessing (setup), Steinberg::kResultFalse);

    setup.symbolicSampleSize = Steinberg::Vst::kSample32;
    EXPECT_EQ (processor->setupProcessing (setup), Steinberg::kResultTrue);

    processor->release();
}
