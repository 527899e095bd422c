#include "Vst3PresetFile.h"

namespace brassling::presets
{
    namespace
    {
        constexpr int classIdLength = 32;

        void writeId (juce::MemoryOutputStream& out, const char* id)
        {
            jassert (std::strlen (id) == 4);
            out.write (id, 4);
        }
    }

    juce::MemoryBlock makeVst3PresetFile (const juce::String& classIdHex, const std::vector<Vst3PresetChunk>& chunks)
    {
        jassert (classIdHex.length() == classIdLength && classIdHex.containsOnly ("0123456789ABCDEF"));

        juce::MemoryOutputStream out;
        writeId (out, "VST3");
        out.writeInt (1);
        out.write (classIdHex.toRawUTF8(), classIdLength);

        const auto listOffsetPosition = out.getPosition();
        out.writeInt64 (0); // the chunk list's offset, known once the chunks are written

        std::vector<std::pair<juce::int64, juce::int64>> placed;

        for (const auto& chunk : chunks)
        {
            placed.emplace_back (out.getPosition(), static_cast<juce::int64> (chunk.data.getSize()));
            out.write (chunk.data.getData(), chunk.data.getSize());
        }

        const auto listOffset = out.getPosition();
        writeId (out, "List");
        out.writeInt (static_cast<int> (chunks.size()));

        for (size_t i = 0; i < chunks.size(); ++i)
        {
            writeId (out, chunks[i].id);
            out.writeInt64 (placed[i].first);
            out.writeInt64 (placed[i].second);
        }

        out.setPosition (listOffsetPosition);
        out.writeInt64 (listOffset);
        return out.getMemoryBlock();
    }

    juce::String makeVst3PresetMetaInfo (const juce::String& presetName,
                                         const juce::String& pluginName,
                                         const juce::String& pluginCategory)
    {
        juce::XmlElement metaInfo ("MetaInfo");

        const auto addAttribute = [&] (const char* id, const juce::String& value) {
            auto* attribute = metaInfo.createNewChildElement ("Attr");
            attribute->setAttribute ("id", id);
            attribute->setAttribute ("value", value);
            attribute->setAttribute ("type", "string");
            attribute->setAttribute ("flags", "writeProtected");
        };

        addAttribute ("MediaType", "VstPreset");
        addAttribute ("PlugInName", pluginName);
        addAttribute ("PlugInCategory", pluginCategory);
        addAttribute ("Name", presetName);

        // Plain new lines whatever the platform: the files are the same bytes everywhere.
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        return metaInfo.toString (format);
    }
}
