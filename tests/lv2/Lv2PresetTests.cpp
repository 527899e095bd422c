// The factory presets as LV2 hosts find and apply them: listed for the
// plug-in in its bundle, read through lilv into a state, applied to a running
// instance as a host applies one (the preset's port values set on the host's
// ports), and sounding as the VST3 module sounds with the same preset's VST3
// preset file, to the bit. And saved states: one saved by the first release,
// whose settings lived only in its state, and one saved now.

#include "BuiltModule.h"
#include "ChannelLayouts.h"
#include "GuitarClip.h"
#include "Lv2Host.h"
#include "PluginHosting.h"
#include "PresetRendering.h"
#include "presets/FactoryPresets.h"

#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace brassling::test;

namespace
{
    const std::string pluginUri = BRASSLING_LV2_URI;
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;

    // The presets a host finds for the plug-in in its bundle: label to URI.
    std::map<std::string, std::string> presetsFound (LilvWorld* world, const LilvPlugin* plugin)
    {
        // Keyed by label, so two presets sharing a label leave one entry, the later one's URI, and
        // the map comes out smaller than the number of presets.
        std::map<std::string, std::string> found;
        auto* presetClass = lilv_new_uri (world, "http://lv2plug.in/ns/ext/presets#Preset");
        auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
        auto* presets = lilv_plugin_get_related (plugin, presetClass);

        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            // A bundle's manifest usually only points to the file that describes a preset. Loading
            // it here brings in the label, and also the settings that lilv_state_new_from_world
            // later reads from the same world, so this function has to run before a preset is
            // applied.
            lilv_world_load_resource (world, preset);
            auto* name = lilv_world_get (world, preset, label, nullptr);
            // A preset with no label still gets an entry, so that the listing test can notice it.
            // The strings are copied into the map, which therefore outlives the nodes freed below.
            found[name != nullptr ? lilv_node_as_string (name) : ""] = lilv_node_as_uri (preset);
            lilv_node_free (name);
        }

        lilv_nodes_free (presets);
        lilv_node_free (label);
        lilv_node_free (presetClass);
        return found;
    }

    // A preset's or a saved state's port values, set on the host's ports as
    // a host sets them.
    void setHostPort (const char* symbol, void* host, const void* value, uint32_t size, uint32_t)
    {
        const std::string name (symbol);

        for (const auto* setting : Lv2Host::settingSymbols)
            if (name == setting && size == sizeof (float))
                static_cast<Lv2Host*> (host)->setPort (name, *static_cast<const float*> (value));
    }

    LV2_URID_Map* mapOf (const Lv2Host& host)
    {
        return static_cast<LV2_URID_Map*> (reinterpret_cast<const LV2_Feature* const*> (host.features())[0]->data);
    }

    // Restores a state into the running instance, its port values onto the
    // host's ports, as lilv's hosts do.
    void restore (Lv2Host& host, LilvState* state)
    {
        ASSERT_NE (state, nullptr);
        const auto* const* features = reinterpret_cast<const LV2_Feature* const*> (host.features());
        LilvInstance instance { static_cast<const LV2_Descriptor*> (host.descriptor()), host.instanceHandle(), nullptr };
        lilv_state_restore (state, &instance, setHostPort, &host, 0, features);
        lilv_state_free (state);
    }

    LilvState* presetState (LilvWorld* world, Lv2Host& host, const std::string& presetUri)
    {
        auto* presetNode = lilv_new_uri (world, presetUri.c_str());
        auto* state = lilv_state_new_from_world (world, mapOf (host), presetNode);
        lilv_node_free (presetNode);
        return state;
    }

    // The clip on both input channels, block by block, through a host set
    // up by `prepare` before the first block.
    template <typename Prepare>
    juce::AudioBuffer<float> renderLv2 (const std::vector<float>& clip, Prepare&& prepare)
    {
        const auto length = static_cast<int> (clip.size());
        juce::AudioBuffer<float> out (2, length);
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };

        if (! host.error().empty())
        {
            ADD_FAILURE() << host.error();
            return out;
        }

        prepare (host);

        for (int start = 0; start < length; start += static_cast<int> (blockSize))
        {
            const auto count = static_cast<uint32_t> (std::min (static_cast<int> (blockSize), length - start));
            const float* inputs[] = { clip.data() + start, clip.data() + start };
            float* outputs[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
            host.run (inputs, outputs, count);
        }

        return out;
    }

    int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        int differing = 0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto x = a.getSample (channel, i), y = b.getSample (channel, i);
                differing += std::memcmp (&x, &y, sizeof (float)) != 0 ? 1 : 0;
            }

        return differing;
    }

    // The values the first release's saved state in tests/lv2/old-state holds.
    const std::pair<const char*, float> oldStateValues[] = { { "input", 12.0f }, { "gate", -60.0f }, { "brightness", 0.3f }, { "mix", 70.0f }, { "level", -10.0f }, { "ensemble", 1.0f } };

    void setOldStateValuesOnPorts (Lv2Host& host)
    {
        for (const auto& [symbol, value] : oldStateValues)
            host.setPort (symbol, value);
    }

    // The same through the VST3 module, the preset file loaded once it is
    // activated, as the LV2 host applies the state to a running instance.
    juce::AudioBuffer<float> renderVst3 (const char* presetName, const std::vector<float>& clip)
    {
        const auto length = static_cast<int> (clip.size());
        juce::AudioBuffer<float> buffer (2, length);
        // The VST3 module processes in place, so the buffer starts as the input and ends as the
        // output. If the module fails to load, the caller gets the dry clip back along with the
        // recorded failure.
        buffer.copyFrom (0, 0, clip.data(), length);
        buffer.copyFrom (1, 0, clip.data(), length);

        juce::String error;
        auto hosted = brassling::hosting::loadPlugin (builtModule(), sampleRate, static_cast<int> (blockSize), error);

        if (hosted.instance == nullptr)
        {
            ADD_FAILURE() << error;
            return buffer;
        }

        auto& plugin = *hosted.instance;
        EXPECT_TRUE (plugin.setBusesLayout (layoutOf (2, 2)));
        plugin.prepareToPlay (sampleRate, static_cast<int> (blockSize));

        EXPECT_TRUE (loadVst3Preset (plugin, readPresetFile (presetName))) << presetName;

        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += static_cast<int> (blockSize))
        {
            // This block refers to the buffer's own samples and copies nothing, so processBlock
            // writes its result straight into the buffer that is returned.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (static_cast<int> (blockSize), length - start));
            plugin.processBlock (block, midi);
        }

        plugin.releaseResources();
        return buffer;
    }
} // namespace

// Each test gets a new lilv world holding this one bundle, so presets installed elsewhere on the
// machine cannot appear in the results.
class Lv2Presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = lilv_world_new();
        // The trailing slash matters: lilv takes a bundle's URI to be a directory and resolves the
        // files in it against that.
        auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (BRASSLING_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        // A fatal failure here skips the test body, but TearDown still runs and frees the world.
        ASSERT_NE (plugin, nullptr);
    }

    // The plugin pointer belongs to the world and goes with it, so it is not freed separately.
    void TearDown() override { lilv_world_free (world); }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

TEST_F (Lv2Presets, TheBundleListsEveryFactoryPresetByNameAndNoOther)
{
    const auto found = presetsFound (world, plugin);

    for (const auto& preset : brassling::factoryPresets::all)
        EXPECT_EQ (found.count (preset.name), 1u) << preset.name;

    // Together with the loop above this rules out extras: every expected name is present, and an
    // additional label would make the map larger.
    EXPECT_EQ (found.size(), brassling::factoryPresets::all.size());
    EXPECT_EQ (found.count (""), 0u) << "a preset without a name";
}

TEST_F (Lv2Presets, EachAppliedThroughLilvSoundsAsTheVst3ModuleWithItsPresetFile)
{
    const auto read = readClip (nylonScaleWav());
    ASSERT_EQ (read.error, "");
    const auto found = presetsFound (world, plugin);

    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        ASSERT_EQ (found.count (preset.name), 1u);

        const auto lv2 = renderLv2 (read.firstChannel, [&] (Lv2Host& host) { restore (host, presetState (world, host, found.at (preset.name))); });
        const auto vst3 = renderVst3 (preset.name, read.firstChannel);

        EXPECT_EQ (differingSamples (lv2, vst3), 0);
        EXPECT_GT (lv2.getRMSLevel (0, 0, lv2.getNumSamples()), 0.01f) << "no brass";
    }
}

TEST_F (Lv2Presets, EachSetsTheHostsPortsToItsValues)
{
    const auto found = presetsFound (world, plugin);

    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
        ASSERT_EQ (host.error(), "");
        restore (host, presetState (world, host, found.at (preset.name)));

        for (const auto* id : brassling::parameterIds::all)
        {
            float value = 0.0f;
            brassling::factoryPresets::valueOf (preset, id, value);
            EXPECT_FLOAT_EQ (host.portValue (id), value) << id;
        }
    }
}

// Saved by the 1.0.0 plug-in, which had no setting ports: a host reopening
// it holds the ports' defaults. The state's values are heard, to the bit as
// with those values on the ports (which sound as the VST3 module does,
// Lv2HostView), and a port the host moves afterwards is heard too.
TEST_F (Lv2Presets, AStateSavedByTheFirstReleaseSoundsAsSavedAndPortsMovedLaterCount)
{
    const auto read = readClip (nylonScaleWav());
    ASSERT_EQ (read.error, "");

    const auto oldState = [&] (Lv2Host& host) {
        restore (host, lilv_state_new_from_file (world, mapOf (host), nullptr, BRASSLING_LV2_OLD_STATE));
        EXPECT_FLOAT_EQ (host.portValue ("mix"), 100.0f) << "the host's port keeps its default";
    };
    const auto reopened = renderLv2 (read.firstChannel, oldState);
    const auto onPorts = renderLv2 (read.firstChannel, setOldStateValuesOnPorts);

    EXPECT_EQ (differingSamples (reopened, onPorts), 0);
    EXPECT_GT (reopened.getRMSLevel (0, 0, reopened.getNumSamples()), 0.01f) << "no brass";

    // Mix moved to 0 after the restore: the dry guitar.
    const auto dry = renderLv2 (read.firstChannel, [&] (Lv2Host& host) {
        oldState (host);
        const float silence[blockSize] {};
        float left[blockSize], right[blockSize];
        const float* in[] = { silence, silence };
        float* out[] = { left, right };
        host.run (in, out, blockSize);
        host.setPort ("mix", 0.0f);
    });
    const auto middle = static_cast<int> (read.firstChannel.size() / 2);
    EXPECT_NEAR (dry.getSample (0, middle), read.firstChannel[static_cast<size_t> (middle)], 1.0e-6f) << "mix 0 is the dry guitar";
}

// A state saved now, after the host moved the ports, holds those values: a
// fresh instance whose ports hold the defaults plays them when it restores
// the state alone (no port values saved with it).
TEST_F (Lv2Presets, AStateSavedAfterThePortsMovedRestoresTheirValues)
{
    const auto read = readClip (nylonScaleWav());
    ASSERT_EQ (read.error, "");

    std::string saved;
    {
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
        ASSERT_EQ (host.error(), "");
        setOldStateValuesOnPorts (host);
        const float silence[blockSize] {};
        float left[blockSize], right[blockSize];
        const float* in[] = { silence, silence };
        float* out[] = { left, right };
        host.run (in, out, blockSize);

        const auto* const* features = reinterpret_cast<const LV2_Feature* const*> (host.features());
        LilvInstance instance { static_cast<const LV2_Descriptor*> (host.descriptor()), host.instanceHandle(), nullptr };
        auto* state = lilv_state_new_from_instance (plugin, &instance, mapOf (host), nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        ASSERT_NE (state, nullptr);
        LV2_URID_Unmap unmap { &host, [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<Lv2Host*> (handle)->uriOf (urid); } };
        auto* text = lilv_state_to_string (world, mapOf (host), &unmap, state, "urn:brassling:saved", nullptr);
        ASSERT_NE (text, nullptr);
        saved = text;
        lilv_free (text);
        lilv_state_free (state);
    }

    EXPECT_NE (saved.find (":StateString>"), std::string::npos) << saved;
    const auto restored = renderLv2 (read.firstChannel, [&] (Lv2Host& host) { restore (host, lilv_state_new_from_string (world, mapOf (host), saved.c_str())); });
    const auto onPorts = renderLv2 (read.firstChannel, setOldStateValuesOnPorts);
    EXPECT_EQ (differingSamples (restored, onPorts), 0);
}
