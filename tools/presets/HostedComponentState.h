#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a VST3 host stores as a hosted plug-in's state: the component's own
// bytes (IComponent::getState), and the processor class ID a preset file
// names them by, read from the module's class factory.
namespace brassling::presets
{
    // The processor's class ID as 32 hex characters, or empty (with `error`
    // set) when the module has no effect class.
    juce::String processorClassId (const juce::File& bundle, juce::String& error);

    // The component state bytes of a hosted VST3 plug-in; empty when the
    // plug-in gives none.
    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);
}
