#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The LV2 bundle's data files, written at build time by
// brassling-lv2-description from the processor itself (its parameters'
// names, ranges and defaults, its buses), the port list (Lv2Ports.h) and the
// factory presets' one table.
namespace brassling::lv2
{
    struct Identity
    {
        juce::String uri; // the plug-in's; hosts store it, it never changes
        juce::String name, vendor;
        juce::String release;                   // the product's version, as every format states it
        int minorVersion = 0, microVersion = 0; // LV2's version of the plug-in under its URI
        juce::String binary;                    // the module's file name in the bundle
    };

    juce::String manifestTtl (const Identity& identity);
    juce::String dspTtl (const Identity& identity, juce::AudioProcessor& processor);
    juce::String uiTtl (const Identity& identity);
    juce::String presetsTtl (const Identity& identity);

    // A factory preset's URI: the plug-in's, ":preset-" and its name in lower
    // case with dashes.
    juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);
}
