#include "BuiltModule.h"
#include "AudioChecks.h"
#include "ChannelLayouts.h"
#include "GuitarClip.h"
#include "HostedGuitar.h"
#include "PluginHosting.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

// The plug-in at the VST3 boundary under hosts that do things in odd orders
// or with odd numbers: processing before activation, extreme sample rates,
// odd block sizes, rate and layout changes between activations, bypass
// toggled while a note sounds. No crash, no NaN, and in each case the output
// the plug-in documents.

using namespace brassling::test;
using brassling::test::allFinite;
using brassling::test::setLayout;

namespace
{
    class BadHost : public ::testing::Test
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load()
        {
            juce::String error;
            auto plugin = brassling::hosting::loadPlugin (brassling::test::builtModule(), 44100.0, 512, error).instance;
            EXPECT_NE (plugin, nullptr) << error;
            return plugin;
        }

        static std::vector<float> recordingSeconds (double seconds)
        {
            auto recording = brassling::test::readClip (brassling::test::nylonScaleWav()).firstChannel;
            recording.resize (std::min (recording.size(), static_cast<std::size_t> (seconds * 48000.0)));
            return recording;
        }
    };

    std::size_t seconds (double s, double sampleRate) { return static_cast<std::size_t> (s * sampleRate); }

    // The module's own component behind a hosted instance.
    Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
    {
        struct Finder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            void* component = nullptr;
        };

        Finder finder;
        plugin.getExtensions (finder);
        return static_cast<Steinberg::Vst::IComponent*> (finder.component);
    }
}

// A host that calls process() on a plug-in it never activated. The
// framework's own hosting refuses to, so the test talks to the module's audio
// processor interface directly, as such a host would.
TEST_F (BadHost, ProcessingBeforeAnyActivationGivesFiniteOutput)
{
    using namespace Steinberg;

    struct Case
    {
        const char* description;
        bool setUpFirst;
    };

    for (const auto& c : { Case { "nothing set up", false }, Case { "set up, never activated", true } })
    {
        SCOPED_TRACE (c.description);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);

        auto* component = componentOf (*plugin);
        ASSERT_NE (component, nullptr);
        FUnknownPtr<Vst::IAudioProcessor> processor (component);
        ASSERT_TRUE (processor);

        constexpr int blockSize = 256;

        if (c.setUpFirst)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
            EXPECT_EQ (processor->setupProcessing (setup), kResultTrue);
        }

        const auto tone = pluck (196.0, 48000.0, 1.0, 1.0);
        std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
        float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };

        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputs;
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        for (std::size_t start = 0; start + blockSize <= tone.size(); start += blockSize)
        {
            std::copy_n (tone.begin() + static_cast<std::ptrdiff_t> (start), blockSize, left.begin());
            std::copy_n (tone.begin() + static_cast<std::ptrdiff_t> (start), blockSize, right.begin());
            processor->process (data);

            ASSERT_TRUE (allFinite ({ outLeft, outRight })) << "block at " << start;

            for (auto sample : outLeft)
                ASSERT_LE (std::abs (sample), 1.0f);
        }
    }
}

// At the lowest and highest rates a host may choose, a note sounds, the
// reported tail is half a second, the tone has died away by its end and the
// output then falls to exact silence.
TEST_F (BadHost, ExtremeSampleRatesSoundANoteAndEndInSilence)
{
    for (const double sampleRate : { 8000.0, 384000.0 })
    {
        SCOPED_TRACE ("at " + std::to_string (static_cast<int> (sampleRate)) + " Hz");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (setLayout (*plugin, 1, 2));
        plugin->prepareToPlay (sampleRate, 512);

        EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.5, 1.0 / sampleRate);

        const auto output = render (*plugin, { pluck (196.0, sampleRate, 1.5, 3.0) }, 2, { 512 });
        ASSERT_TRUE (allFinite (output));

        for (const auto& channel : output)
        {
            EXPECT_GT (rms (channel, seconds (0.5, sampleRate), seconds (1.5, sampleRate)), 0.01);
            // Past the reported tail the tone is more than 60 dB down; the
            // envelope's last decades take it to exactly 0 within 1.2 s.
            const auto endOfTail = channel.begin() + static_cast<std::ptrdiff_t> (seconds (2.0, sampleRate));
            const auto silentFrom = channel.begin() + static_cast<std::ptrdiff_t> (seconds (2.7, sampleRate));
            EXPECT_TRUE (std::all_of (endOfTail, channel.end(), [] (float s) { return std::abs (s) < 1.0e-3f; }));
            EXPECT_TRUE (std::all_of (silentFrom, channel.end(), [] (float s) { return s == 0.0f; }));
        }

        plugin->releaseResources();
    }
}

// The engine works sample by sample and reads its parameters per block, so
// with the parameters left alone, cutting the same audio into blocks of 0, 1,
// 13 and 8192 samples gives exactly what even blocks give.
TEST_F (BadHost, OddBlockSizesGiveExactlyWhatEvenBlocksGive)
{
    const auto guitar = recordingSeconds (3.0);
    ASSERT_FALSE (guitar.empty());

    auto renderIn = [&] (const std::vector<int>& blockSizes) {
        auto plugin = load();
        EXPECT_TRUE (setLayout (*plugin, 1, 2));
        plugin->prepareToPlay (48000.0, 8192);
        return render (*plugin, { guitar }, 2, blockSizes);
    };

    const auto even = renderIn ({ 512 });
    ASSERT_TRUE (allFinite (even));
    EXPECT_GT (rms (even[0], 0, even[0].size()), 0.01);

    struct Case
    {
        const char* description;
        std::vector<int> blockSizes;
    };

    const Case cases[] = {
        { "one sample at a time", { 1 } },
        { "13 samples", { 13 } },
        { "8192 samples", { 8192 } },
        { "0, 1, 13 and 8192 in turn", { 0, 1, 0, 13, 8192, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto odd = renderIn (c.blockSizes);
        ASSERT_TRUE (allFinite (odd));
        EXPECT_TRUE (odd == even);
    }
}

// A host that moves to another sample rate between blocks, with or without
// deactivating first: the plug-in starts over at the new rate exactly as a
// new instance prepared at that rate does.
TEST_F (BadHost, ASampleRateChangeStartsOverAsANewInstanceWould)
{
    const auto before = pluck (220.0, 44100.0, 1.0, 1.0);
    const auto after = pluck (330.0, 96000.0, 1.0, 1.0);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (setLayout (*fresh, 1, 2));
    fresh->prepareToPlay (96000.0, 512);
    const auto expected = render (*fresh, { after }, 2, { 512 });
    EXPECT_GT (rms (expected[0], 0, expected[0].size()), 0.01);

    for (const bool deactivateFirst : { true, false })
    {
        SCOPED_TRACE (deactivateFirst ? "deactivated, then prepared again" : "prepared again while active");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (setLayout (*plugin, 1, 2));

        plugin->prepareToPlay (44100.0, 512);
        const auto first = render (*plugin, { before }, 2, { 512 });
        ASSERT_TRUE (allFinite (first));
        EXPECT_GT (rms (first[0], 0, first[0].size()), 0.01);

        if (deactivateFirst)
            plugin->releaseResources();

        plugin->prepareToPlay (96000.0, 512);
        const auto second = render (*plugin, { after }, 2, { 512 });
        ASSERT_TRUE (allFinite (second));
        EXPECT_TRUE (second == expected);
    }
}

// Stereo in and out for one activation, mono in and stereo out for the next:
// the second run is exactly that of an instance set up mono to stereo from
// the start, with the guitar as the dry signal on both sides. A layout the
// plug-in refuses leaves the last one in place.
TEST_F (BadHost, ALayoutChangeBetweenActivationsActsAsThatLayoutFromTheStart)
{
    const auto guitar = recordingSeconds (1.5);
    ASSERT_FALSE (guitar.empty());

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (setLayout (*fresh, 1, 2));
    fresh->prepareToPlay (48000.0, 512);
    const auto expected = render (*fresh, { guitar }, 2, { 512 });

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (setLayout (*plugin, 2, 2));
    plugin->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (allFinite (render (*plugin, { guitar, guitar }, 2, { 512 })));
    plugin->releaseResources();

    ASSERT_TRUE (setLayout (*plugin, 1, 2));
    EXPECT_FALSE (setLayout (*plugin, 2, 1));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (48000.0, 512);
    const auto output = render (*plugin, { guitar }, 2, { 512 });
    ASSERT_TRUE (allFinite (output));
    EXPECT_TRUE (output == expected);
}

// Bypass switched on while a note sounds: the guitar passes on the first
// output, the second is silent, and the engine stands still; switched off
// again, the note goes on exactly as if the bypassed stretch had never been
// played.
TEST_F (BadHost, BypassMidNotePassesTheGuitarAndTheNoteGoesOnAfterwards)
{
    constexpr double sampleRate = 48000.0;
    constexpr std::size_t block = 512;
    constexpr std::size_t beforeLength = 48 * block, bypassedLength = 24 * block, afterLength = 48 * block;

    const auto tone = pluck (196.0, sampleRate, 10.0, 10.0);
    const Channels beforePart { { tone.begin(), tone.begin() + static_cast<std::ptrdiff_t> (beforeLength) } };
    const Channels bypassedPart { { tone.begin() + static_cast<std::ptrdiff_t> (beforeLength), tone.begin() + static_cast<std::ptrdiff_t> (beforeLength + bypassedLength) } };
    const Channels afterPart { { tone.begin() + static_cast<std::ptrdiff_t> (beforeLength + bypassedLength),
                                 tone.begin() + static_cast<std::ptrdiff_t> (beforeLength + bypassedLength + afterLength) } };

    auto prepared = [&] {
        auto plugin = load();
        EXPECT_TRUE (setLayout (*plugin, 1, 2));
        plugin->prepareToPlay (sampleRate, static_cast<int> (block));
        return plugin;
    };

    // The reference never hears the bypassed stretch.
    auto reference = prepared();
    ASSERT_NE (reference, nullptr);
    render (*reference, beforePart, 2, { static_cast<int> (block) });
    const auto expectedAfter = render (*reference, afterPart, 2, { static_cast<int> (block) });
    EXPECT_GT (rms (expectedAfter[0], 0, afterLength), 0.01);

    auto plugin = prepared();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    const auto before = render (*plugin, beforePart, 2, { static_cast<int> (block) });
    EXPECT_GT (rms (before[0], before[0].size() / 2, before[0].size()), 0.01) << "the note should sound before the bypass";

    bypass->setValueNotifyingHost (1.0f);
    const auto bypassed = render (*plugin, bypassedPart, 2, { static_cast<int> (block) });
    EXPECT_TRUE (bypassed[0] == bypassedPart[0]);
    EXPECT_TRUE (std::all_of (bypassed[1].begin(), bypassed[1].end(), [] (float s) { return s == 0.0f; }));

    bypass->setValueNotifyingHost (0.0f);
    const auto after = render (*plugin, afterPart, 2, { static_cast<int> (block) });
    ASSERT_TRUE (allFinite (after));
    EXPECT_TRUE (after == expectedAfter);
}
