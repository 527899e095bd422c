// The LV2 bundle as an LV2 host sees it, its description read through lilv,
// the library most LV2 hosts read plug-ins with, and its binary run block by
// block: who made it, the values the six parameters start at, and the sound,
// which must be the VST3 module's to the bit.

#include "BuiltModule.h"
#include "ChannelLayouts.h"
#include "ExpectedParameters.h"
#include "HostedParameters.h"
#include "Lv2Host.h"
#include "PluginHosting.h"
#include "processor/ParameterIds.h"

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace brassling::test;

namespace
{
    namespace parameterIds = brassling::parameterIds;

    const std::string pluginUri = "https://vorq.example/plugins/brassling-guitar";
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr int numChannels = Lv2Host::numChannels;

    std::string parameterUri (const char* id) { return pluginUri + ":" + id; }

    struct WorldDeleter
    {
        void operator() (LilvWorld* world) const { lilv_world_free (world); }
    };
    struct NodeDeleter
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;

    // The bundle alone, loaded the way a host loads what it finds on its path.
    class Lv2World
    {
    public:
        Lv2World() : world (lilv_world_new())
        {
            Node bundle (lilv_new_file_uri (world.get(), nullptr, (std::string (BRASSLING_LV2_BUNDLE) + "/").c_str()));
            lilv_world_load_bundle (world.get(), bundle.get());

            Node uri (lilv_new_uri (world.get(), pluginUri.c_str()));
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
        }

        LilvWorld* get() const { return world.get(); }
        Node uri (const std::string& text) const { return Node (lilv_new_uri (world.get(), text.c_str())); }

        std::unique_ptr<LilvWorld, WorldDeleter> world;
        const LilvPlugin* plugin = nullptr;
    };

    // Three seconds of a plucked G3 and its octave on the first channel, a quieter
    // copy on the second.
    juce::AudioBuffer<float> guitarSignal()
    {
        const auto length = static_cast<int> (3.0 * sampleRate);
        juce::AudioBuffer<float> signal (numChannels, length);

        for (int i = 0; i < length; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto phase = juce::MathConstants<double>::twoPi * 196.0 * t;
            const auto sample = static_cast<float> (std::exp (-1.5 * t) * (0.3 * std::sin (phase) + 0.1 * std::sin (2.0 * phase)));
            signal.setSample (0, i, sample);
            signal.setSample (1, i, 0.5f * sample);
        }

        return signal;
    }

    using Settings = std::vector<std::pair<const char*, float>>; // parameter ID, value in its own units

    juce::AudioBuffer<float> renderLv2 (const juce::AudioBuffer<float>& in, const Settings& settings)
    {
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
        juce::AudioBuffer<float> out (numChannels, in.getNumSamples());

        if (! host.error().empty())
        {
            ADD_FAILURE() << host.error();
            return out;
        }

        for (const auto& [id, value] : settings)
            host.setParameter (parameterUri (id), value);

        for (int start = 0; start < in.getNumSamples(); start += static_cast<int> (blockSize))
        {
            const auto count = static_cast<uint32_t> (std::min (static_cast<int> (blockSize), in.getNumSamples() - start));
            const float* inputs[] = { in.getReadPointer (0, start), in.getReadPointer (1, start) };
            float* outputs[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
            host.run (inputs, outputs, count);
        }

        return out;
    }

    juce::AudioBuffer<float> renderVst3 (const juce::AudioBuffer<float>& in, const Settings& settings)
    {
        juce::String error;
        auto hosted = brassling::hosting::loadPlugin (brassling::test::builtModule(), sampleRate, static_cast<int> (blockSize), error);
        juce::AudioBuffer<float> out (in);

        if (hosted.instance == nullptr)
        {
            ADD_FAILURE() << error;
            return out;
        }

        auto& plugin = *hosted.instance;
        EXPECT_TRUE (plugin.setBusesLayout (brassling::test::layoutOf (2, 2)));
        plugin.prepareToPlay (sampleRate, static_cast<int> (blockSize));

        // As the LV2 host does: the settings arrive with the first block.
        for (const auto& [id, value] : settings)
        {
            auto* parameter = brassling::hosting::findParameter (plugin, id);
            const auto normalised = parameter != nullptr
                                        ? brassling::hosting::normalisedValueFor (*parameter, juce::String (value), error)
                                        : std::nullopt;

            if (! normalised)
            {
                ADD_FAILURE() << id << ": " << error;
                continue;
            }

            parameter->setValue (*normalised);
        }

        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples(); start += static_cast<int> (blockSize))
        {
            const auto count = std::min (static_cast<int> (blockSize), out.getNumSamples() - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numChannels, start, count);
            plugin.processBlock (block, midi);
        }

        plugin.releaseResources();
        return out;
    }
} // namespace

class Lv2HostView : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (world.plugin, nullptr) << "lilv finds no " << pluginUri << " in " << BRASSLING_LV2_BUNDLE; }

    Lv2World world;

    // One block of silence through the host, for what the plug-in reports.
    void runSilentBlock (Lv2Host& host)
    {
        const float* in[] = { silence.data(), silence.data() };
        float* out[] = { left.data(), right.data() };
        host.run (in, out, blockSize);
    }

private:
    std::array<float, blockSize> silence {}, left {}, right {};
};

TEST_F (Lv2HostView, TheMakerIsNamedWithNoAddressOrHomepageInventedForIt)
{
    Node name (lilv_plugin_get_author_name (world.plugin));
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name.get()), "VORQ");

    // The company has none; an empty IRI would make hosts show the
    // description file's own path as both.
    Node email (lilv_plugin_get_author_email (world.plugin));
    Node homepage (lilv_plugin_get_author_homepage (world.plugin));
    EXPECT_EQ (email, nullptr) << lilv_node_as_string (email.get());
    EXPECT_EQ (homepage, nullptr) << lilv_node_as_string (homepage.get());
}

TEST_F (Lv2HostView, ParametersStartAtTheirDefaultsInTheDescriptionAndInWhatThePluginReports)
{
    // lilv reads a plug-in's data files only when asked for them; a host asks
    // before it looks up the parameters those files describe.
    ASSERT_GE (lilv_world_load_resource (world.get(), lilv_plugin_get_uri (world.plugin)), 0);
    const auto defaultKey = world.uri (LILV_NS_LV2 "default");

    Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
    ASSERT_EQ (host.error(), "");

    // The first block, before the host has set anything.
    runSilentBlock (host);
    const auto reported = host.reportedParameters();

    EXPECT_EQ (reported.size(), std::size (brassling::test::expectedParameters));

    // What a fresh instance holds, in the parameters' own units.
    for (const auto& parameter : brassling::test::expectedParameters)
    {
        SCOPED_TRACE (parameter.id);
        const auto uri = parameterUri (parameter.id);

        Node described (lilv_world_get (world.get(), world.uri (uri).get(), defaultKey.get(), nullptr));
        ASSERT_NE (described, nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (described.get()), parameter.defaultValue);

        ASSERT_EQ (reported.count (uri), 1u) << "the plug-in did not report it";
        EXPECT_FLOAT_EQ (reported.at (uri), parameter.defaultValue);
    }

    // Reported once, not with every block.
    runSilentBlock (host);
    EXPECT_TRUE (host.reportedParameters().empty());
}

TEST_F (Lv2HostView, EveryValueIsSentAgainAfterReactivationAndWhenTheHostAsks)
{
    Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
    ASSERT_EQ (host.error(), "");

    // A host that measures the instance in one run drops what that run sent.
    runSilentBlock (host);
    host.setParameter (parameterUri (parameterIds::mix), 30.0f);
    runSilentBlock (host);
    runSilentBlock (host);
    EXPECT_TRUE (host.reportedParameters().empty());

    const auto expectEveryValue = [&] (const char* when) {
        SCOPED_TRACE (when);
        const auto reported = host.reportedParameters();
        EXPECT_EQ (reported.size(), std::size (brassling::test::expectedParameters));

        for (const auto& parameter : brassling::test::expectedParameters)
        {
            const auto uri = parameterUri (parameter.id);
            ASSERT_EQ (reported.count (uri), 1u) << parameter.id;
            EXPECT_FLOAT_EQ (reported.at (uri), std::string (parameter.id) == parameterIds::mix ? 30.0f : parameter.defaultValue);
        }
    };

    host.reactivate();
    runSilentBlock (host);
    expectEveryValue ("after reactivation");

    runSilentBlock (host);
    EXPECT_TRUE (host.reportedParameters().empty());

    host.askForParameterValues();
    runSilentBlock (host);
    expectEveryValue ("in answer to patch:Get");

    // The ensemble switch is an atom:Bool in the description; a host sends it so.
    host.setSwitch (parameterUri (parameterIds::ensemble), true);
    runSilentBlock (host);
    host.askForParameterValues();
    runSilentBlock (host);
    EXPECT_FLOAT_EQ (host.reportedParameters()[parameterUri (parameterIds::ensemble)], 1.0f);
}

TEST_F (Lv2HostView, RendersTheSameSamplesAsTheVst3Module)
{
    const auto signal = guitarSignal();

    const Settings cases[] = { {}, { { parameterIds::mix, 70.0f }, { parameterIds::ensemble, 1.0f }, { parameterIds::brightness, 0.3f } } };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE (settings.empty() ? "defaults" : "mix, ensemble and brightness set");
        const auto lv2 = renderLv2 (signal, settings);
        const auto vst3 = renderVst3 (signal, settings);

        int differing = 0;
        float largest = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const auto a = lv2.getSample (channel, i), b = vst3.getSample (channel, i);
                differing += std::memcmp (&a, &b, sizeof (float)) != 0 ? 1 : 0;
                largest = std::max (largest, std::abs (a - b));
            }

        EXPECT_EQ (differing, 0) << "largest difference " << largest;
        EXPECT_GT (lv2.getMagnitude (0, signal.getNumSamples() / 2, signal.getNumSamples() / 2), 0.01f) << "no brass";
    }
}
