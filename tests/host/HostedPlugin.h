#pragma once

#include "BuiltModule.h"
#include "ChannelLayouts.h"
#include "HostedParameters.h"
#include "PluginHosting.h"

#include <gtest/gtest.h>

#include <stdexcept>

using brassling::test::layoutOf;

// Each test gets a fresh instance of the built module, loaded through the
// framework's VST3 hosting as a DAW loads it, and not yet activated.
class HostedPluginTest : public ::testing::Test
{
protected:
    static juce::File moduleUnderTest() { return brassling::test::builtModule(); }

    void SetUp() override
    {
        juce::String error;
        hosted = brassling::hosting::loadPlugin (moduleUnderTest(), 48000.0, 512, error);
        ASSERT_NE (hosted.instance, nullptr) << error;
    }

    void TearDown() override
    {
        if (hosted.instance != nullptr)
            hosted.instance->releaseResources();
    }

    juce::AudioPluginInstance& plugin() { return *hosted.instance; }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = brassling::hosting::findParameter (plugin(), id);

        if (found == nullptr)
            throw std::runtime_error ("the host sees no parameter " + id.toStdString());

        return *found;
    }

    brassling::hosting::HostedPlugin hosted;
};
