#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Saved-state bytes as the framework's binary envelope wraps the state text:
// the magic number, the length field, the text and its terminating zero. The
// length field may be given on its own, to build damaged states.
namespace test_support
{
    inline juce::MemoryBlock stateEnvelopeOf (const juce::String& text, std::int64_t lengthField)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (lengthField));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock stateEnvelopeOf (const juce::String& text)
    {
        return stateEnvelopeOf (text, static_cast<std::int64_t> (text.getNumBytesAsUTF8()) + 1);
    }
}
