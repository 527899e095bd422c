#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a VST3 module the way a DAW does: the framework's VST3 format scans
// the bundle's factory for its effect classes, then creates an instance from
// the description it found. The command-line tools and the host-level tests
// share this so that all of them see exactly what a host sees.
namespace brassling::hosting
{
    // Resolves a path given on a command line (relative to the working
    // folder, "~" for the home folder) to an absolute file.
    juce::File resolveUserPath (const juce::String& path);

    struct HostedPlugin
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // Creates one instance of the first effect class in the bundle. The
    // instance is not prepared yet; on failure `instance` is null and
    // `error` says why in one line.
    HostedPlugin loadPlugin (const juce::File& bundle,
                             double sampleRate,
                             int blockSize,
                             juce::String& error);
}
