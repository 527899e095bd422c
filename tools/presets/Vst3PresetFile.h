#pragma once

#include <juce_core/juce_core.h>

// The VST3 preset file (.vstpreset): a header ("VST3", version 1, the
// processor's class ID as 32 hex characters, the offset of the chunk list),
// the chunks' data, then the chunk list ("List", a count, and per chunk its
// ID, offset and size). All integers little-endian.
namespace brassling::presets
{
    struct Vst3PresetChunk
    {
        const char* id; // four characters: "Comp", "Cont" or "Info"
        juce::MemoryBlock data;
    };

    juce::MemoryBlock makeVst3PresetFile (const juce::String& classIdHex, const std::vector<Vst3PresetChunk>& chunks);

    // The XML meta-information hosts show for a preset (its "Info" chunk).
    juce::String makeVst3PresetMetaInfo (const juce::String& presetName,
                                         const juce::String& pluginName,
                                         const juce::String& pluginCategory);
}
