// The LV2 bundle as an LV2 host sees it, its description read through lilv,
// the library most LV2 hosts read plug-ins with, and its binary run block by
// block: who made it, the ports the six settings are, and the sound, which
// must be the VST3 module's to the bit for the same values.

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
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace brassling::test;

namespace
{
    namespace parameterIds = brassling::parameterIds;

    const std::string pluginUri = BRASSLING_LV2_URI;
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr int numChannels = Lv2Host::numChannels;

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
            host.setPort (id, value);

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

// What a host that drives plug-ins through control ports alone builds its
// controls from: one input port per setting, named, ranged and defaulted as
// the parameter is, a toggle for the switch, and the sounded pitch as an
// output in Hz.
TEST_F (Lv2HostView, EachSettingIsAControlPortWithItsParametersNameRangeAndDefault)
{
    const auto numPorts = lilv_plugin_get_num_ports (world.plugin);
    std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (world.plugin, minimum.data(), maximum.data(), defaults.data());

    const auto controlPort = world.uri (LILV_URI_CONTROL_PORT);
    const auto inputPort = world.uri (LILV_URI_INPUT_PORT);
    const auto toggled = world.uri (LILV_NS_LV2 "toggled");
    const auto unitKey = world.uri ("http://lv2plug.in/ns/extensions/units#unit");

    const auto portBySymbol = [&] (const char* symbol) {
        Node name (lilv_new_string (world.get(), symbol));
        return lilv_plugin_get_port_by_symbol (world.plugin, name.get());
    };
    const auto unitOf = [&] (const LilvPort* port) {
        auto* units = lilv_port_get_value (world.plugin, port, unitKey.get());
        const std::string unit = lilv_nodes_size (units) == 1 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        return unit;
    };

    const std::map<std::string, std::string> units { { "input", "db" }, { "gate", "db" }, { "mix", "pc" }, { "level", "db" } };

    for (const auto& parameter : brassling::test::expectedParameters)
    {
        SCOPED_TRACE (parameter.id);
        const auto* port = portBySymbol (parameter.id);
        ASSERT_NE (port, nullptr);

        const auto index = lilv_port_get_index (world.plugin, port);
        EXPECT_TRUE (lilv_port_is_a (world.plugin, port, controlPort.get()));
        EXPECT_TRUE (lilv_port_is_a (world.plugin, port, inputPort.get()));

        Node name (lilv_port_get_name (world.plugin, port));
        EXPECT_STREQ (lilv_node_as_string (name.get()), parameter.name);
        EXPECT_FLOAT_EQ (defaults[index], parameter.defaultValue);
        EXPECT_FLOAT_EQ (minimum[index], parameter.minimum);
        EXPECT_FLOAT_EQ (maximum[index], parameter.maximum);
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, toggled.get()), parameter.isSwitch);

        const auto unit = units.count (parameter.id) != 0 ? "http://lv2plug.in/ns/extensions/units#" + units.at (parameter.id) : "";
        EXPECT_EQ (unitOf (port), unit);
    }

    const auto* pitch = portBySymbol ("pitch");
    ASSERT_NE (pitch, nullptr);
    EXPECT_TRUE (lilv_port_is_a (world.plugin, pitch, controlPort.get()));
    EXPECT_FALSE (lilv_port_is_a (world.plugin, pitch, inputPort.get()));
    EXPECT_EQ (unitOf (pitch), "http://lv2plug.in/ns/extensions/units#hz");
}

TEST_F (Lv2HostView, RendersTheSameSamplesAsTheVst3Module)
{
    const auto signal = guitarSignal();

    // The defaults; all six moved; and values between the parameters' steps,
    // which both formats take to the same step.
    const std::pair<const char*, Settings> cases[] = {
        { "defaults", {} },
        { "six moved", { { parameterIds::input, 12.0f }, { parameterIds::gate, -60.0f }, { parameterIds::brightness, 0.3f }, { parameterIds::mix, 70.0f }, { parameterIds::level, -10.0f }, { parameterIds::ensemble, 1.0f } } },
        { "between steps", { { parameterIds::input, 13.337f }, { parameterIds::gate, -61.111f }, { parameterIds::brightness, 0.123f }, { parameterIds::mix, 33.333f }, { parameterIds::level, -7.777f }, { parameterIds::ensemble, 1.0f } } },
    };

    for (const auto& [what, settings] : cases)
    {
        SCOPED_TRACE (what);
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
