#include "BrasslingGuitar.h"
#include "StateXmlReader.h"

#include <cmath>

// The saved state is the parameter tree as one-line XML inside the
// framework's binary envelope. Anything unreadable or foreign is ignored;
// StateXmlReader.cpp decides what is readable.

namespace
{
    // A damaged project can hold "nan" where a parameter's value belongs. The
    // framework reads that as not-a-number and its range clamping lets it
    // through, which would put NaN into the parameter and the engine. Such a
    // value counts as no value: the parameter goes to its default, as for a
    // child without one. Infinities need nothing: they clamp to the range ends.
    void dropValuesThatAreNotNumbers (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id"), valueProperty ("value");

        for (auto child : state)
        {
            if (parameters.getParameter (child.getProperty (idProperty).toString()) == nullptr)
                continue;

            if (child.hasProperty (valueProperty) && std::isnan (static_cast<double> (child.getProperty (valueProperty))))
                child.removeProperty (valueProperty, nullptr);
        }
    }
}

namespace
{
    // The values the engine plays, which the tree's own copies normally
    // equal. The LV2 plug-in sets the engine's copies from its ports on the
    // audio thread and tells the tree later, on the message thread; a state
    // saved in between still holds what is heard.
    void takeEngineValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id"), valueProperty ("value");

        for (auto child : state)
            if (const auto* value = parameters.getRawParameterValue (child.getProperty (idProperty).toString()))
                child.setProperty (valueProperty, value->load(), nullptr);
    }
}

void BrasslingGuitar::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    takeEngineValues (state, parameters);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrasslingGuitar::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateXml (stateTextOf (data, sizeInBytes));

    // A root whose name differs from the state type only in letter case has
    // always been read, so saved projects may hold one.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    dropValuesThatAreNotNumbers (state, parameters);
    parameters.replaceState (state);
}
