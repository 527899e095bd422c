// The factory presets as LV2 hosts find and apply them: listed for the
// plug-in in its bundle, read through lilv into a state, restored into a
// running instance, and sounding as the VST3 module sounds with the same
// preset's VST3 preset file, to the bit.

#include "BuiltModule.h"
#include "ChannelLayouts.h"
#include "GuitarClip.h"
#include "Lv2Host.h"
#include "PluginHosting.h"
#include "PresetRendering.h"
#include "presets/FactoryPresets.h"

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace brassling::test;

namespace
{
    // Parameter URIs are built from this one too, as the plug-in URI, a colon and the parameter
    // ID.
    const std::string pluginUri = "https://vorq.example/plugins/brassling-guitar";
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

    // The clip on both input channels, block by block, the preset applied
    // through lilv before the first block.
    juce::AudioBuffer<float> renderLv2 (LilvWorld* world, const std::string& presetUri, const std::vector<float>& clip)
    {
        const auto length = static_cast<int> (clip.size());
        juce::AudioBuffer<float> out (2, length);
        Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };

        if (! host.error().empty())
        {
            ADD_FAILURE() << host.error();
            return out;
        }

        const auto* const* features = reinterpret_cast<const LV2_Feature* const*> (host.features());
        // The state must be built with the map the running instance was given: its property keys
        // and types are stored as that map's integers, and another map's numbers would mean
        // something else to the plug-in. This relies on the host listing the map feature first.
        auto* map = static_cast<LV2_URID_Map*> (features[0]->data);

        auto* presetNode = lilv_new_uri (world, presetUri.c_str());
        auto* state = lilv_state_new_from_world (world, map, presetNode);
        lilv_node_free (presetNode);

        if (state == nullptr)
        {
            ADD_FAILURE() << "lilv reads no state from " << presetUri;
            return out;
        }

        // Wraps the instance the host already runs, so that lilv can call its restore function.
        // The host keeps ownership, so this wrapper must not go to lilv_instance_free.
        LilvInstance instance { static_cast<const LV2_Descriptor*> (host.descriptor()), host.instanceHandle(), nullptr };
        // With no callback for port values, only the preset's state properties reach the plug-in.
        // No block is running meanwhile, as the restore happens on this thread before the first
        // run.
        lilv_state_restore (state, &instance, nullptr, nullptr, 0, features);
        lilv_state_free (state);

        for (int start = 0; start < length; start += static_cast<int> (blockSize))
        {
            // The last block is cut to what is left: a clip of 1200 samples runs as 512, 512 and
            // 176.
            const auto count = static_cast<uint32_t> (std::min (static_cast<int> (blockSize), length - start));
            const float* inputs[] = { clip.data() + start, clip.data() + start };
            float* outputs[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
            host.run (inputs, outputs, count);
        }

        return out;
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

TEST_F (Lv2Presets, EachRestoredThroughLilvSoundsAsTheVst3ModuleWithItsPresetFile)
{
    const auto read = readClip (nylonScaleWav());
    ASSERT_EQ (read.error, "");
    const auto found = presetsFound (world, plugin);

    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        // Stops the test before found.at would throw on a missing name.
        ASSERT_EQ (found.count (preset.name), 1u);

        const auto lv2 = renderLv2 (world, found.at (preset.name), read.firstChannel);
        const auto vst3 = renderVst3 (preset.name, read.firstChannel);
        int differing = 0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < lv2.getNumSamples(); ++i)
            {
                const auto a = lv2.getSample (channel, i), b = vst3.getSample (channel, i);
                // Comparing bytes is stricter than ==, as it tells 0.0 from -0.0 and counts two
                // identical NaNs as equal.
                differing += std::memcmp (&a, &b, sizeof (float)) != 0 ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        // Two silent renders would also match bit for bit, so the first channel must carry sound
        // as well.
        EXPECT_GT (lv2.getRMSLevel (0, 0, lv2.getNumSamples()), 0.01f) << "no brass";
    }
}

TEST_F (Lv2Presets, AHostAskingAfterAPresetIsAppliedHearsThePresetsValues)
{
    const auto found = presetsFound (world, plugin);
    const auto& preset = brassling::factoryPresets::all[1];
    ASSERT_EQ (found.count (preset.name), 1u);

    Lv2Host host { BRASSLING_LV2_BUNDLE, pluginUri, sampleRate, blockSize };
    ASSERT_EQ (host.error(), "");
    const auto* const* features = reinterpret_cast<const LV2_Feature* const*> (host.features());

    auto* presetNode = lilv_new_uri (world, found.at (preset.name).c_str());
    auto* state = lilv_state_new_from_world (world, static_cast<LV2_URID_Map*> (features[0]->data), presetNode);
    lilv_node_free (presetNode);
    ASSERT_NE (state, nullptr);
    LilvInstance instance { static_cast<const LV2_Descriptor*> (host.descriptor()), host.instanceHandle(), nullptr };
    lilv_state_restore (state, &instance, nullptr, nullptr, 0, features);
    lilv_state_free (state);

    const std::vector<float> silence (blockSize);
    std::vector<float> left (blockSize), right (blockSize);
    const float* in[] = { silence.data(), silence.data() };
    float* out[] = { left.data(), right.data() };
    // The first run follows the restore and the second answers the request, so the values read
    // afterwards are those the plug-in holds once the preset is in place.
    host.run (in, out, blockSize);
    host.askForParameterValues();
    host.run (in, out, blockSize);
    const auto reported = host.reportedParameters();

    for (const auto* id : brassling::parameterIds::all)
    {
        // Zero is what gets compared if valueOf leaves the variable untouched.
        float value = 0.0f;
        brassling::factoryPresets::valueOf (preset, id, value);
        const auto uri = pluginUri + ":" + id;
        ASSERT_EQ (reported.count (uri), 1u) << id;
        EXPECT_FLOAT_EQ (reported.at (uri), value) << id;
    }
}
