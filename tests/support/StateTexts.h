#pragma once

#include "ExpectedParameters.h"

#include <juce_core/juce_core.h>

// Saved-state texts as the plug-in writes them: the XML declaration, a space,
// then one root element holding a PARAM child for each parameter. Tests build
// the states they restore from these, whole or altered.
namespace brassling::test
{
    inline const juce::String stateDeclaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" };
    inline constexpr const char* stateRootName = "BrasslingGuitar";

    // The declaration, a space and `prolog`, then the root element around `children`.
    inline juce::String stateText (const juce::String& children, const juce::String& rootName = stateRootName,
                                   const juce::String& prolog = {})
    {
        return stateDeclaration + " " + prolog + "<" + rootName + ">" + children + "</" + rootName + ">";
    }

    inline juce::String paramElement (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    // A value for each parameter away from its default, in the order of
    // expectedParameters: as a state's text gives it, and as the parameter
    // holds it once restored.
    struct StateValue
    {
        const char* text;
        float value;
    };

    inline constexpr StateValue offDefaultValues[] = {
        { "1.0", 1.0f },
        { "-30.0", -30.0f },
        { "0.25", 0.25f },
        { "40.0", 40.0f },
        { "-20.0", -20.0f },
        { "1.0", 1.0f },
    };

    static_assert (std::size (offDefaultValues) == std::size (expectedParameters));

    inline float offDefaultValueOf (const std::string& id)
    {
        return offDefaultValues[&expectedParameter (id) - expectedParameters].value;
    }

    // The PARAM children of every parameter at its off-default value, except
    // that the one named `changedId` has `changedText` as its value instead.
    inline juce::String offDefaultChildrenWith (const juce::String& changedId, const juce::String& changedText)
    {
        juce::String children;

        for (size_t i = 0; i < std::size (expectedParameters); ++i)
        {
            const juce::String id = expectedParameters[i].id;
            children << paramElement (id, id == changedId ? changedText : juce::String (offDefaultValues[i].text));
        }

        return children;
    }

    inline juce::String offDefaultChildren() { return offDefaultChildrenWith ({}, {}); }

    // The same children with the one named `leftOutId` left out.
    inline juce::String offDefaultChildrenWithout (const juce::String& leftOutId)
    {
        juce::String children;

        for (size_t i = 0; i < std::size (expectedParameters); ++i)
            if (leftOutId != expectedParameters[i].id)
                children << paramElement (expectedParameters[i].id, offDefaultValues[i].text);

        return children;
    }
}
