#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets as LV2 presets (pset:Preset resources). The framework's
// LV2 wrapper has no control ports for the parameters and restores an
// instance from one state property, its "StateString": the plug-in's state
// bytes in the framework's base-64 text. A preset therefore carries the
// plug-in's whole saved state for its values under that key.
namespace brassling::presets
{
    struct Lv2Preset
    {
        juce::String name, description;
        juce::MemoryBlock pluginState; // what the plug-in's getStateInformation writes
    };

    // The URI a preset is known by; hosts may store it in sessions.
    juce::String lv2PresetUri (const juce::String& pluginUri, const juce::String& presetName);

    // presets.ttl: every preset with its label, comment and state.
    juce::String describeLv2Presets (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets);

    // The lines manifest.ttl gains, so that hosts find the presets without
    // loading the plug-in's own description.
    juce::String describeLv2PresetsInManifest (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets);
}
