/*
 * Loads the built plug-in, applies a preset file's bytes to it and runs a mono clip through it
 * block by block, returning the two output channels. renderPreset ties the steps together in a
 * fixed order: fresh instance, preset, optional parameter override, then rendering. Each call
 * makes its own instance, so nothing carries over from one render to the next.
 */
#include "PresetRendering.h"

#include "BuiltModule.h"
#include "ChannelLayouts.h"
#include "HostedParameters.h"
#include "PluginHosting.h"

#include <gtest/gtest.h>

namespace brassling::test
{
    namespace
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
    }

    juce::File vst3PresetFile (const char* presetName)
    {
        return juce::File (BRASSLING_VST3_PRESETS_DIR).getChildFile (juce::String (presetName) + ".vstpreset");
    }

    juce::MemoryBlock readPresetFile (const char* presetName)
    {
        juce::MemoryBlock bytes;
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. A failed read is reported here and the block is still returned.
        EXPECT_TRUE (vst3PresetFile (presetName).loadFileAsData (bytes)) << vst3PresetFile (presetName).getFullPathName();
        return bytes;
    }

    bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& presetFile)
    {
        struct PresetLoader : juce::ExtensionsVisitor
        {
            explicit PresetLoader (const juce::MemoryBlock& bytes) : file (bytes) {}

            // Runs inside getExtensions, and only when the instance is a VST3 client. For another
            // format, loaded stays false and the preset counts as refused.
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }

            const juce::MemoryBlock& file;
            bool loaded = false;
        };

        PresetLoader loader { presetFile };
        plugin.getExtensions (loader);
        return loader.loaded;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadBuiltModule()
    {
        juce::String error;
        auto hosted = hosting::loadPlugin (builtModule(), sampleRate, blockSize, error);

        if (hosted.instance == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        // The layout has to be set before prepareToPlay, while the instance is still inactive.
        EXPECT_TRUE (hosted.instance->setBusesLayout (layoutOf (1, 2)));
        // The move is required: a member of a local object is not moved implicitly on return, and
        // a unique_ptr can't be copied.
        return std::move (hosted.instance);
    }

    StereoRender renderClip (juce::AudioPluginInstance& plugin, const std::vector<float>& clip)
    {
        const auto length = static_cast<int> (clip.size());
        // Two channels because input and output share the buffer. The clip goes into the first and
        // the second starts silent.
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.copyFrom (0, 0, clip.data(), length);

        plugin.prepareToPlay (sampleRate, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            // Refers to the big buffer's memory without copying, so the output replaces the input
            // in place. The last block may be short: 1000 samples run as 512 and then 488.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
            plugin.processBlock (block, midi);
        }

        plugin.releaseResources();

        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        return { { left, left + length }, { right, right + length } };
    }

    StereoRender renderPreset (const char* presetName, const std::vector<float>& clip, const char* overrideId, float overrideValue)
    {
        auto plugin = loadBuiltModule();

        if (plugin == nullptr)
            return {};

        EXPECT_TRUE (loadVst3Preset (*plugin, readPresetFile (presetName))) << presetName;

        // The override comes after the preset, which would otherwise overwrite it.
        if (overrideId != nullptr)
        {
            auto* parameter = hosting::findParameter (*plugin, overrideId);
            juce::String error;
            // An unknown parameter becomes an empty optional, so it fails the check below instead
            // of being dereferenced.
            const auto normalised = parameter != nullptr ? hosting::normalisedValueFor (*parameter, juce::String (overrideValue), error)
                                                         : std::nullopt;
            EXPECT_TRUE (normalised.has_value()) << overrideId << ": " << error;

            if (normalised)
                parameter->setValue (*normalised);
        }

        return renderClip (*plugin, clip);
    }
}
