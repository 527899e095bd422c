#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Saved-state bytes as the framework's binary envelope wraps the state text:
// the magic number, the length field, the text and its terminating zero, all
// four-byte numbers little-endian.
namespace brassling::test
{
    inline constexpr std::uint32_t stateEnvelopeMagic = 0x21324356; // "VC2!" in the file

    // The length field may be given on its own, to build damaged states.
    inline juce::MemoryBlock stateEnvelopeOf (const juce::String& text, std::int64_t lengthField)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (stateEnvelopeMagic));
        out.writeInt (static_cast<int> (lengthField));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock stateEnvelopeOf (const juce::String& text)
    {
        return stateEnvelopeOf (text, static_cast<std::int64_t> (text.getNumBytesAsUTF8()) + 1);
    }

    // The text inside a whole envelope of `size` bytes that starts at `data`:
    // all between the eight header bytes and the terminating zero.
    inline juce::String stateTextOf (const void* data, std::size_t size)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, static_cast<int> (size) - 9);
    }

    inline juce::String stateTextOf (const juce::MemoryBlock& envelope)
    {
        return stateTextOf (envelope.getData(), envelope.getSize());
    }

    // A four-byte number of the envelope's header.
    inline std::uint32_t envelopeWordAt (const void* data, std::size_t offset)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data) + offset;
        std::uint32_t word = 0;

        for (int i = 3; i >= 0; --i)
            word = (word << 8) | bytes[i];

        return word;
    }
}
