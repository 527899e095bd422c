#pragma once

#include <juce_core/juce_core.h>

// The "Brassling Guitar.vst3" this build made. The build's own tests load it
// by name; the installed tools never look for it (they search where hosts do).
namespace brassling::test
{
    inline juce::File builtModule()
    {
        return juce::File (BRASSLING_VST3_PATH);
    }
}
