/*
 * Builds the parameter set the constructor hands to its value tree; the raw value pointers fetched
 * there by ID depend on each ID being added here.
 */
#include "BrasslingGuitar.h"
#include "ParameterIds.h"
#include "ParameterNames.h"

// The six automatable parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout BrasslingGuitar::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto addFloat = [&layout] (const char* id, const char* name, float minimum, float maximum, float defaultValue) {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue));
    };

    namespace ids = brassling::parameterIds;
    namespace names = brassling::parameterNames;

    // The range is linear, so the default 6 dB sits at (6 + 12) / 42, about 0.43 of the host's 0
    // to 1 scale; changing either end shifts what recorded automation means.
    addFloat (ids::input, names::input, -12.0f, 30.0f, 6.0f);
    addFloat (ids::gate, names::gate, -80.0f, -20.0f, -55.0f);
    addFloat (ids::brightness, names::brightness, 0.0f, 1.0f, 0.65f);
    // In percent, unlike brightness, which runs from 0 to 1.
    addFloat (ids::mix, names::mix, 0.0f, 100.0f, 100.0f);
    addFloat (ids::level, names::level, -36.0f, 6.0f, -6.0f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::ensemble, 1 }, names::ensemble, false));

    return layout;
}
