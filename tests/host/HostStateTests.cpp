// State saved and restored through the host: the bytes a DAW stores in its
// project, and a second instance that must come back exactly as the first.

#include "HostedPlugin.h"
#include "StateEnvelope.h"
#include "StateTexts.h"
#include "processor/ParameterIds.h"

namespace parameterIds = brassling::parameterIds;

namespace
{
    const juce::String trailerMarker ("JUCEPrivateData");

    // The framework's hosting wraps the module's component and controller
    // states in its own XML; the component's bytes are what a DAW stores
    // as the plug-in's state.
    juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);

        juce::MemoryBlock component;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());

        return component;
    }

    juce::int64 readInt64 (const juce::MemoryBlock& block, size_t offset)
    {
        juce::int64 value = 0;
        std::memcpy (&value, static_cast<const char*> (block.getData()) + offset, sizeof (value));
        return juce::ByteOrder::swapIfBigEndian (value);
    }

    juce::uint32 bitsOf (float value)
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // Values off the defaults and off the simple fractions, so that any
    // rounding on the way through the state would show.
    struct Setting
    {
        const char* id;
        float normalised;
    };

    const Setting settings[] = {
        { parameterIds::input, 0.3713f },
        { parameterIds::gate, 0.8841f },
        { parameterIds::brightness, 0.1234f },
        { parameterIds::mix, 0.4567f },
        { parameterIds::level, 0.0389f },
        { parameterIds::ensemble, 1.0f },
        { "byps", 1.0f },
    };
}

class HostStateTest : public HostedPluginTest
{
protected:
    void applySettings()
    {
        for (const auto& s : settings)
            parameterOrBypass (plugin(), s.id).setValue (s.normalised);
    }

    static juce::AudioProcessorParameter& parameterOrBypass (juce::AudioPluginInstance& instance, const char* id)
    {
        if (juce::String (id) == "byps")
            return *instance.getBypassParameter();

        return *brassling::hosting::findParameter (instance, id);
    }
};

TEST_F (HostStateTest, TheStoredBytesAreThePluginsEnvelopeFollowedByTheWrappersTrailer)
{
    applySettings();
    const auto stored = componentStateOf (plugin());
    ASSERT_GT (stored.getSize(), 23u);

    const auto size = stored.getSize();
    const auto tail = juce::String::fromUTF8 (static_cast<const char*> (stored.getData()) + size - 15, 15);
    EXPECT_EQ (tail, trailerMarker);

    // [plug-in bytes][int64 0][private tree, e bytes][int64 e]["JUCEPrivateData"]
    const auto privateTreeSize = readInt64 (stored, size - 23);
    ASSERT_GT (privateTreeSize, 0);
    ASSERT_LE (static_cast<size_t> (privateTreeSize) + 31u, size);

    const auto pluginBytes = size - 23 - static_cast<size_t> (privateTreeSize) - 8;
    EXPECT_EQ (readInt64 (stored, pluginBytes), 0);

    const auto privateTree = juce::ValueTree::readFromData (static_cast<const char*> (stored.getData()) + pluginBytes + 8,
                                                            static_cast<size_t> (privateTreeSize));
    EXPECT_EQ (privateTree.getType().toString(), trailerMarker);
    EXPECT_TRUE (static_cast<bool> (privateTree.getProperty ("Bypass")));

    // The plug-in's own envelope: "VC2!", the text length, the text, a zero.
    EXPECT_EQ (brassling::test::envelopeWordAt (stored.getData(), 0), brassling::test::stateEnvelopeMagic);
    EXPECT_EQ (brassling::test::envelopeWordAt (stored.getData(), 4), pluginBytes - 9);
    EXPECT_EQ (static_cast<const char*> (stored.getData())[pluginBytes - 1], 0);

    auto xml = juce::parseXML (brassling::test::stateTextOf (stored.getData(), pluginBytes));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName (brassling::test::stateRootName));
    EXPECT_EQ (xml->getNumChildElements(), 6);
}

TEST_F (HostStateTest, ASecondInstanceRestoresEveryParameterBypassIncluded)
{
    applySettings();

    juce::MemoryBlock saved;
    plugin().getStateInformation (saved);

    juce::String error;
    auto second = brassling::hosting::loadPlugin (moduleUnderTest(), 48000.0, 512, error);
    ASSERT_NE (second.instance, nullptr) << error;
    const auto freshState = componentStateOf (*second.instance);

    second.instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // Bit for bit: the restored instance stores exactly the bytes the first
    // one stored, and each value reads back as the first instance holds it.
    EXPECT_EQ (componentStateOf (*second.instance), componentStateOf (plugin()));
    EXPECT_NE (componentStateOf (*second.instance), freshState);

    // The first instance holds its values as the host set them, before the
    // plug-in snapped them to its steps; its own state brings it to the
    // snapped values, which the second instance must hold to the bit.
    plugin().setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.id);
        auto& original = parameterOrBypass (plugin(), s.id);
        auto& restored = parameterOrBypass (*second.instance, s.id);

        EXPECT_EQ (bitsOf (restored.getValue()), bitsOf (original.getValue()));
        EXPECT_EQ (restored.getText (restored.getValue(), 128), original.getText (original.getValue(), 128));
        EXPECT_NE (restored.getValue(), restored.getDefaultValue());
    }

    EXPECT_EQ (second.instance->getBypassParameter()->getValue(), 1.0f);
    second.instance.reset();
}
