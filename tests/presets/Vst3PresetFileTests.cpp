// The VST3 preset files the build makes: the file layout hosts read, the
// meta-information their preset browsers show, the values they load into
// the built module, and damaged or foreign files refused.

#include "HostedParameters.h"
#include "PresetRendering.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace brassling::test;
using brassling::factoryPresets::FactoryPreset;

namespace
{
    // The processor's class ID, as the framework's VST3 wrapper makes it from
    // the plug-in's manufacturer and plug-in codes ("Vorq", "Bslg"). Hosts file
    // presets under it; it never changes.
    const juce::String processorClassId = "ABCDEF019182FAEB566F727142736C67";

    constexpr size_t headerSize = 4 + 4 + 32 + 8;
    constexpr size_t listEntrySize = 4 + 8 + 8;

    struct Chunk
    {
        std::string id;
        juce::int64 offset, size;
    };

    struct ParsedPreset
    {
        std::string magic, classId;
        int version = 0;
        juce::int64 listOffset = 0;
        std::string listMagic;
        std::vector<Chunk> chunks;
    };

    // Read straight from the bytes, the layout written out here on its own.
    ParsedPreset parse (const juce::MemoryBlock& file)
    {
        const auto* bytes = static_cast<const char*> (file.getData());
        ParsedPreset parsed;

        if (file.getSize() < headerSize)
            return parsed;

        parsed.magic.assign (bytes, 4);
        parsed.version = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
        parsed.classId.assign (bytes + 8, 32);
        parsed.listOffset = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + 40));

        if (parsed.listOffset < 0 || static_cast<size_t> (parsed.listOffset) + 8 > file.getSize())
            return parsed;

        const auto* list = bytes + parsed.listOffset;
        parsed.listMagic.assign (list, 4);
        const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (list + 4));

        for (int i = 0; i < count && static_cast<size_t> (parsed.listOffset) + 8 + listEntrySize * static_cast<size_t> (i + 1) <= file.getSize(); ++i)
        {
            const auto* entry = list + 8 + listEntrySize * static_cast<size_t> (i);
            parsed.chunks.push_back ({ std::string (entry, 4),
                                       static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (entry + 4)),
                                       static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (entry + 12)) });
        }

        return parsed;
    }

    juce::String chunkText (const juce::MemoryBlock& file, const Chunk& chunk)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (file.getData()) + chunk.offset, static_cast<int> (chunk.size));
    }

    float tableValue (const FactoryPreset& preset, const char* id)
    {
        float value = 0.0f;
        EXPECT_TRUE (brassling::factoryPresets::valueOf (preset, id, value)) << id;
        return value;
    }

    // What the plug-in's parameter holds once set to a value in its own units.
    float normalisedFor (juce::AudioPluginInstance& plugin, const char* id, float value)
    {
        juce::String error;
        const auto normalised = brassling::hosting::normalisedValueFor (*brassling::hosting::findParameter (plugin, id), juce::String (value), error);
        EXPECT_TRUE (normalised.has_value()) << id << ": " << error;
        return normalised.value_or (-1.0f);
    }

    std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (const auto& id : brassling::hosting::brasslingParameterIds())
            values.push_back (brassling::hosting::findParameter (plugin, id)->getValue());

        return values;
    }
} // namespace

TEST (Vst3PresetFiles, EachHasTheVst3LayoutTheModulesClassIdItsStateAndTheNamesHostsShow)
{
    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        const auto file = readPresetFile (preset.name);
        const auto parsed = parse (file);

        EXPECT_EQ (parsed.magic, "VST3");
        EXPECT_EQ (parsed.version, 1);
        EXPECT_EQ (parsed.classId, processorClassId.toStdString());
        EXPECT_EQ (parsed.listMagic, "List");

        // The component's state first, then the meta-information, then the
        // list, which ends the file. The controller keeps no state of its
        // own, so there is no "Cont" chunk.
        ASSERT_EQ (parsed.chunks.size(), 2u);
        EXPECT_EQ (parsed.chunks[0].id, "Comp");
        EXPECT_EQ (parsed.chunks[0].offset, static_cast<juce::int64> (headerSize));
        EXPECT_EQ (parsed.chunks[1].id, "Info");
        EXPECT_EQ (parsed.chunks[1].offset, parsed.chunks[0].offset + parsed.chunks[0].size);
        EXPECT_EQ (parsed.listOffset, parsed.chunks[1].offset + parsed.chunks[1].size);
        EXPECT_EQ (static_cast<size_t> (parsed.listOffset) + 8 + 2 * listEntrySize, file.getSize());

        // The plug-in's saved state as the framework's wrapper hands it to a
        // host: the state's envelope, and the wrapper's trailer at the end.
        const auto* state = static_cast<const char*> (file.getData()) + parsed.chunks[0].offset;
        EXPECT_EQ (std::string (state, 4), "VC2!");
        EXPECT_EQ (std::string (state + parsed.chunks[0].size - 15, 15), "JUCEPrivateData");

        const auto metaInfo = juce::parseXML (chunkText (file, parsed.chunks[1]));
        ASSERT_NE (metaInfo, nullptr);
        EXPECT_TRUE (metaInfo->hasTagName ("MetaInfo"));
        std::map<juce::String, juce::String> attributes;

        for (auto* attribute : metaInfo->getChildWithTagNameIterator ("Attr"))
            attributes[attribute->getStringAttribute ("id")] = attribute->getStringAttribute ("value");

        EXPECT_EQ (attributes["Name"], preset.name);
        EXPECT_EQ (attributes["PlugInName"], "Brassling Guitar");
        EXPECT_EQ (attributes["PlugInCategory"], "Fx|Pitch Shift");
    }
}

TEST (Vst3PresetFiles, EachLoadsIntoTheBuiltModuleAsExactlyTheTablesValues)
{
    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        auto plugin = loadBuiltModule();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (loadVst3Preset (*plugin, readPresetFile (preset.name)));

        for (const auto& id : brassling::hosting::brasslingParameterIds())
        {
            SCOPED_TRACE (id);
            const auto value = tableValue (preset, id.toRawUTF8());
            auto& parameter = *brassling::hosting::findParameter (*plugin, id);

            EXPECT_EQ (parameter.getValue(), normalisedFor (*plugin, id.toRawUTF8(), value));
            const auto expectedText = id == "ensemble" ? juce::String (value > 0.5f ? "On" : "Off") : juce::String (value, 2);
            EXPECT_EQ (parameter.getCurrentValueAsText(), expectedText);
        }
    }
}

TEST (Vst3PresetFiles, DamagedOrForeignFilesAreRefusedAndChangeNothing)
{
    using Damage = std::function<void (juce::MemoryBlock&)>;
    const auto good = readPresetFile ("Driven Horn");
    const auto parsed = parse (good);
    ASSERT_EQ (parsed.chunks.size(), 2u);

    const auto writeInt64 = [] (juce::MemoryBlock& file, juce::int64 offset, juce::int64 value) {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (value));
        file.copyFrom (&littleEndian, static_cast<int> (offset), 8);
    };
    const auto entryOffset = [&] (int chunk) { return parsed.listOffset + 8 + static_cast<juce::int64> (listEntrySize) * chunk; };

    // Some damage the host's preset reader finds and refuses the file for;
    // a state chunk cut short reaches the plug-in, which finds its state
    // damaged and ignores it.
    const struct
    {
        const char* what;
        Damage damage;
        bool hostRefuses;
    } cases[] = {
        { "another plug-in's class ID", [] (juce::MemoryBlock& file) { file[8] = 'F'; }, true },
        { "the file cut inside the state chunk",
          [&] (juce::MemoryBlock& file) { file.setSize (static_cast<size_t> (parsed.chunks[0].offset + parsed.chunks[0].size / 2)); },
          true },
        { "the state chunk's offset past the end",
          [&] (juce::MemoryBlock& file) { writeInt64 (file, entryOffset (0) + 4, static_cast<juce::int64> (file.getSize()) + 100); },
          true },
        { "the chunk list's offset past the end",
          [&] (juce::MemoryBlock& file) { writeInt64 (file, 40, static_cast<juce::int64> (file.getSize()) + 8); }, true },
        { "no state chunk", [&] (juce::MemoryBlock& file) { file.copyFrom ("Junk", static_cast<int> (entryOffset (0)), 4); }, true },
        { "not a preset file", [] (juce::MemoryBlock& file) { file.copyFrom ("RIFF", 0, 4); }, true },
        { "the state chunk cut to half its size",
          [&] (juce::MemoryBlock& file) { writeInt64 (file, entryOffset (0) + 12, parsed.chunks[0].size / 2); }, false },
        { "the state chunk cut to its first 8 bytes",
          [&] (juce::MemoryBlock& file) { writeInt64 (file, entryOffset (0) + 12, 8); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = loadBuiltModule();
        ASSERT_NE (plugin, nullptr);

        // A setting of the user's own, which a refused file must leave alone.
        ASSERT_TRUE (loadVst3Preset (*plugin, readPresetFile ("Muted Horn")));
        brassling::hosting::findParameter (*plugin, "mix")->setValue (0.3f);
        const auto before = parameterValues (*plugin);

        auto damaged = good;
        c.damage (damaged);
        EXPECT_NE (loadVst3Preset (*plugin, damaged), c.hostRefuses);
        EXPECT_EQ (parameterValues (*plugin), before);
    }
}
