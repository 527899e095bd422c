#pragma once

#include "RenderOptions.h"

#include <atomic>
#include <functional>

namespace brassling::tools
{
    struct RenderSummary
    {
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 inputSamples = 0, tailSamples = 0;
        float peak = 0.0f;
        double secondsTaken = 0.0;
        juce::String formatName;
    };

    // Called after each block with the share of the render done (0 to 1)
    // and the length of the whole render in seconds.
    using ProgressCallback = std::function<void (double fractionDone, double totalSeconds)>;

    // Renders options.input through the hosted plug-in into options.output.
    // The result goes to a hidden file beside the output, which replaces the
    // output only once complete; on any failure it is removed, and a
    // RenderError says why. Setting `cancelled` stops the render the same way.
    RenderSummary renderFile (const RenderOptions& options,
                              const ProgressCallback& progress,
                              const std::atomic<bool>& cancelled);
}
