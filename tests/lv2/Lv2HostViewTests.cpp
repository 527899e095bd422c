// The LV2 bundle as an LV2 host sees it through lilv, the library most LV2
// hosts read plug-ins with: who made it, the values the six parameters start
// at, and the sound, which must be the VST3 module's to the bit.

#include "BuiltModule.h"
#include "HostedParameters.h"
#include "PluginHosting.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    const std::string pluginUri = "https://vorq.example/plugins/brassling-guitar";
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr int numChannels = 2;

    struct ParameterDefault
    {
        const char* id;
        float value;
    };

    // What a fresh instance holds, in the parameters' own units.
    constexpr ParameterDefault defaults[] = {
        { "input", 6.0f },
        { "gate", -55.0f },
        { "brightness", 0.65f },
        { "mix", 100.0f },
        { "level", -6.0f },
        { "ensemble", 0.0f },
    };

    // The port numbers of the bundle's description.
    enum Port : uint32_t
    {
        controlInPort = 4,
        controlOutPort = 5,
        latencyPort = 6,
        freeWheelingPort = 7,
        enabledPort = 8,
        portCount = 9,
    };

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

    // A host that runs the plug-in block by block with the features it requires,
    // sends parameter changes as patch:Set messages and reads the ones it sends.
    class Lv2Instance
    {
    public:
        Lv2Instance (const Lv2World& world) : controlIn (controlWords), controlOut (controlWords)
        {
            mapFeatureData = { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Lv2Instance*> (handle)->map (uri); } };
            options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                           map (LV2_ATOM__Int), &maxBlock };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
            mapFeature = { LV2_URID__map, &mapFeatureData };
            optionsFeature = { LV2_OPTIONS__options, options };
            boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };

            instance = lilv_plugin_instantiate (world.plugin, sampleRate, features);

            if (instance == nullptr)
                return;

            for (int channel = 0; channel < numChannels; ++channel)
            {
                lilv_instance_connect_port (instance, (uint32_t) channel, input[(size_t) channel].data());
                lilv_instance_connect_port (instance, (uint32_t) (numChannels + channel), output[(size_t) channel].data());
            }

            lilv_instance_connect_port (instance, controlInPort, controlIn.data());
            lilv_instance_connect_port (instance, controlOutPort, controlOut.data());
            lilv_instance_connect_port (instance, latencyPort, &latency);
            lilv_instance_connect_port (instance, freeWheelingPort, &freeWheeling);
            lilv_instance_connect_port (instance, enabledPort, &enabled);
            lilv_instance_activate (instance);
        }

        ~Lv2Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool isRunning() const { return instance != nullptr; }

        void setParameter (const std::string& id, float value) { pending.emplace_back (map ((pluginUri + ":" + id).c_str()), value); }

        // One block; returns the parameter values the plug-in reported in it,
        // by parameter ID.
        std::map<std::string, float> run (const float* const* in, float* const* out, uint32_t numSamples)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                std::copy (in[channel], in[channel] + numSamples, input[(size_t) channel].begin());

            writeControlInput();
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (controlOut.data());
            sequence->atom = { (uint32_t) (controlWords * sizeof (uint64_t) - sizeof (LV2_Atom)), map (LV2_ATOM__Chunk) };

            lilv_instance_run (instance, numSamples);

            for (int channel = 0; channel < numChannels; ++channel)
                std::copy (output[(size_t) channel].begin(), output[(size_t) channel].begin() + numSamples, out[channel]);

            return reportedValues();
        }

    private:
        static constexpr size_t controlWords = 16384 / sizeof (uint64_t);

        uint32_t map (const char* uri)
        {
            const auto [it, added] = urids.emplace (uri, (uint32_t) urids.size() + 1);
            return it->second;
        }

        std::string unmap (uint32_t urid) const
        {
            for (const auto& [uri, id] : urids)
                if (id == urid)
                    return uri;

            return {};
        }

        void writeControlInput()
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &mapFeatureData);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlWords * sizeof (uint64_t));

            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            for (const auto& [property, value] : pending)
            {
                LV2_Atom_Forge_Frame objectFrame;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &objectFrame, 0, map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, property);
                lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &objectFrame);
            }

            lv2_atom_forge_pop (&forge, &sequenceFrame);
            pending.clear();
        }

        std::map<std::string, float> reportedValues()
        {
            std::map<std::string, float> values;
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());
            const auto prefix = pluginUri + ":";

            LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
            {
                if (event->body.type != map (LV2_ATOM__Object))
                    continue;

                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != map (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

                if (property == nullptr || value == nullptr || property->type != map (LV2_ATOM__URID) || value->type != map (LV2_ATOM__Float))
                    continue;

                const auto uri = unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);

                if (uri.rfind (prefix, 0) == 0)
                    values[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }

            return values;
        }

        std::map<std::string, uint32_t> urids;
        LV2_URID_Map mapFeatureData {};
        int32_t maxBlock = (int32_t) blockSize;
        LV2_Options_Option options[2] {};
        LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
        const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        LilvInstance* instance = nullptr;
        std::array<std::array<float, blockSize>, numChannels> input {}, output {};
        std::vector<uint64_t> controlIn, controlOut; // 64-bit words keep the atoms aligned
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
        std::vector<std::pair<uint32_t, float>> pending;
    };

    // Three seconds of a plucked G3 and its octave on the first channel, a quieter
    // copy on the second.
    juce::AudioBuffer<float> guitarSignal()
    {
        const auto length = (int) (3.0 * sampleRate);
        juce::AudioBuffer<float> signal (numChannels, length);

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto phase = juce::MathConstants<double>::twoPi * 196.0 * t;
            const auto sample = (float) (std::exp (-1.5 * t) * (0.3 * std::sin (phase) + 0.1 * std::sin (2.0 * phase)));
            signal.setSample (0, i, sample);
            signal.setSample (1, i, 0.5f * sample);
        }

        return signal;
    }

    using Settings = std::vector<std::pair<const char*, float>>; // parameter ID, value in its own units

    juce::AudioBuffer<float> renderLv2 (const Lv2World& world, const juce::AudioBuffer<float>& in, const Settings& settings)
    {
        Lv2Instance host (world);
        juce::AudioBuffer<float> out (numChannels, in.getNumSamples());

        if (! host.isRunning())
        {
            ADD_FAILURE() << "the LV2 plug-in did not instantiate";
            return out;
        }

        for (const auto& [id, value] : settings)
            host.setParameter (id, value);

        for (int start = 0; start < in.getNumSamples(); start += (int) blockSize)
        {
            const auto count = (uint32_t) std::min ((int) blockSize, in.getNumSamples() - start);
            const float* inputs[] = { in.getReadPointer (0, start), in.getReadPointer (1, start) };
            float* outputs[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
            host.run (inputs, outputs, count);
        }

        return out;
    }

    juce::AudioBuffer<float> renderVst3 (const juce::AudioBuffer<float>& in, const Settings& settings)
    {
        juce::String error;
        auto hosted = brassling::hosting::loadPlugin (test_support::builtModule(), sampleRate, (int) blockSize, error);
        juce::AudioBuffer<float> out (in);

        if (hosted.instance == nullptr)
        {
            ADD_FAILURE() << error;
            return out;
        }

        auto& plugin = *hosted.instance;
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (plugin.setBusesLayout (stereo));
        plugin.prepareToPlay (sampleRate, (int) blockSize);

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

        for (int start = 0; start < out.getNumSamples(); start += (int) blockSize)
        {
            const auto count = std::min ((int) blockSize, out.getNumSamples() - start);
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

TEST_F (Lv2HostView, ParametersStartAtTheirDefaultsInTheDescriptionAndInWhatThePluginReports)
{
    const auto defaultKey = world.uri (LILV_NS_LV2 "default");
    Lv2Instance host (world);
    ASSERT_TRUE (host.isRunning());

    // The first block, before the host has set anything.
    const std::array<float, blockSize> silence {};
    std::array<float, blockSize> left {}, right {};
    const float* in[] = { silence.data(), silence.data() };
    float* out[] = { left.data(), right.data() };
    const auto reported = host.run (in, out, blockSize);

    EXPECT_EQ (reported.size(), std::size (defaults));

    for (const auto& parameter : defaults)
    {
        SCOPED_TRACE (parameter.id);
        const auto uri = world.uri (pluginUri + ":" + parameter.id);

        Node described (lilv_world_get (world.get(), uri.get(), defaultKey.get(), nullptr));
        ASSERT_NE (described, nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (described.get()), parameter.value);

        ASSERT_EQ (reported.count (parameter.id), 1u) << "the plug-in did not report it";
        EXPECT_FLOAT_EQ (reported.at (parameter.id), parameter.value);
    }

    // Reported once, not with every block.
    EXPECT_TRUE (host.run (in, out, blockSize).empty());
}

TEST_F (Lv2HostView, RendersTheSameSamplesAsTheVst3Module)
{
    const auto signal = guitarSignal();

    const Settings cases[] = { {}, { { "mix", 70.0f }, { "ensemble", 1.0f }, { "brightness", 0.3f } } };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE (settings.empty() ? "defaults" : "mix, ensemble and brightness set");
        const auto lv2 = renderLv2 (world, signal, settings);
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
