#pragma once

#include "GuitarClip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The factory presets loaded as a VST3 host loads a preset file, and the
// bundled guitar clip rendered through them.
namespace brassling::test
{
    juce::File vst3PresetFile (const char* presetName);
    juce::MemoryBlock readPresetFile (const char* presetName);

    // Loads a preset file's bytes into a hosted VST3 instance as a host does
    // (the framework's VST3 hosting, the same code as the deprecated
    // VST3PluginFormat::setStateFromVSTPresetFile); false when refused.
    bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& presetFile);

    // A fresh instance of the built module, mono in and stereo out, not yet
    // activated; fails the test and gives null when it cannot be made.
    std::unique_ptr<juce::AudioPluginInstance> loadBuiltModule();

    struct StereoRender
    {
        std::vector<float> left, right;
    };

    // The mono clip through the instance as a DAW plays it: activated, then
    // blocks of 512 on a mono-in, stereo-out track.
    StereoRender renderClip (juce::AudioPluginInstance& plugin, const std::vector<float>& clip);

    // The bundled clip through the named preset, with one value changed on
    // top of it when `overrideId` is given.
    StereoRender renderPreset (const char* presetName,
                               const std::vector<float>& clip,
                               const char* overrideId = nullptr,
                               float overrideValue = 0.0f);
}
