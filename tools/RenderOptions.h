#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace brassling::tools
{
    // A failure the renderer reports as its one error line. `isUsage` marks a
    // malformed command line, which exits with a different code.
    struct RenderError : std::runtime_error
    {
        explicit RenderError (const juce::String& message, bool usage = false)
            : std::runtime_error (message.toStdString()), isUsage (usage) {}

        bool isUsage;
    };

    struct RenderOptions
    {
        juce::File input, output;
        juce::File plugin;                                           // none given: the installed module is searched for
        std::vector<std::pair<juce::String, juce::String>> settings; // parameter ID, plain value
        int blockSize = 512;
        int bitDepth = 24;      // 32 means 32-bit float
        bool renderTail = true; // run on past the input for the plug-in's tail
        bool showHelp = false;
        bool listPresets = false;
    };

    constexpr int maximumBlockSize = 8192;

    // Reads the command line; throws a usage RenderError when it is malformed.
    RenderOptions parseRenderOptions (const juce::StringArray& arguments);

    juce::String renderUsage();

    // The factory presets, one a line: name and what it is for.
    juce::String describePresets();
}
