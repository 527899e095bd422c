#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Finding and setting a hosted plug-in's parameters by the string IDs the
// plug-in was written with. A VST3 host only sees numbers: the framework's
// wrapper derives each parameter's VST3 ID from its string ID, and that rule
// is repeated here so that a command line can say "mix" rather than 108124.
namespace brassling::hosting
{
    // The VST3 parameter ID the framework's wrapper gives a string ID.
    juce::uint32 vst3ParameterIdFor (const juce::String& parameterId);

    // The plug-in's own parameter IDs, in the order a host lists them.
    const juce::StringArray& brasslingParameterIds();

    // The hosted parameter whose VST3 ID derives from `parameterId`, or null.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                                  const juce::String& parameterId);

    // The string ID a hosted parameter was built from, when it is one of the
    // plug-in's own; otherwise its VST3 ID as a number.
    juce::String describeParameterId (const juce::AudioProcessorParameter& parameter);

    // Converts a value in the parameter's own units ("70" for a 0..100 mix,
    // "on"/"off" or "1"/"0" for a switch) into its normalised value, going
    // through the plug-in's own text conversion. Text that is not a number,
    // or a number outside the parameter's range, gives no value and a
    // one-line reason in `error`.
    std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                             const juce::String& plainValue,
                                             juce::String& error);
}
