// brassling-render: renders an audio file through the Brassling Guitar VST3
// module, hosted through the framework's VST3 hosting as a DAW hosts it.

#include "CommandLineArguments.h"
#include "InstalledModule.h"
#include "OfflineRender.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    using namespace brassling::tools;

    constexpr const char* toolName = "brassling-render";
    constexpr double progressAfterSeconds = 10.0;
    constexpr int usageExitCode = 2;

    std::atomic<bool> interrupted { false };

    extern "C" void onInterrupt (int) { interrupted.store (true); }

    juce::String describeLevel (float peak)
    {
        if (peak <= 0.0f)
            return "-inf dBFS";

        return juce::String (20.0 * std::log10 (static_cast<double> (peak)), 1) + " dBFS";
    }

    juce::String describeSummary (const RenderOptions& options, const RenderSummary& summary)
    {
        const auto seconds = [&] (juce::int64 samples) { return static_cast<double> (samples) / summary.sampleRate; };
        const auto renderedSeconds = seconds (summary.inputSamples + summary.tailSamples);
        const auto speed = summary.secondsTaken > 0.0 ? renderedSeconds / summary.secondsTaken : 0.0;

        return "wrote " + options.output.getFullPathName() + ": "
               + juce::String (renderedSeconds, 2) + " s (input " + juce::String (seconds (summary.inputSamples), 2)
               + " s + tail " + juce::String (seconds (summary.tailSamples), 2) + " s), "
               + juce::String (summary.sampleRate, 0) + " Hz, " + (summary.numChannels == 1 ? "mono" : "stereo") + ", "
               + juce::String (options.bitDepth) + (options.bitDepth == 32 ? "-bit float " : "-bit ") + summary.formatName
               + "; peak " + describeLevel (summary.peak)
               + "; took " + juce::String (summary.secondsTaken, 2) + " s, "
               + juce::String (speed, 1) + "x real time";
    }

    // Progress goes to a terminal only, and only for renders long enough
    // to wait for; a script reading stderr sees errors and nothing else.
    ProgressCallback makeProgress()
    {
        if (isatty (STDERR_FILENO) == 0)
            return {};

        return [lastPercent = -1] (double done, double totalSeconds) mutable {
            const auto percent = static_cast<int> (done * 100.0);

            if (totalSeconds < progressAfterSeconds || percent == lastPercent)
                return;

            lastPercent = percent;
            std::cerr << "\rrendering " << percent << "%" << (percent >= 100 ? "\r              \r" : "") << std::flush;
        };
    }

    // With no --plugin, the module installed where hosts look; the line
    // printed says which one, since a user may have more than one.
    juce::File installedModuleOrThrow()
    {
        const auto found = brassling::tools::findInstalledModule();

        if (! found)
            throw RenderError (brassling::tools::noInstalledModuleMessage());

        std::cout << "plug-in: " << found->bundle.getFullPathName() << " (found in " << found->foundIn << ")" << std::endl;
        return found->bundle;
    }
}

int main (int argc, char* argv[])
{
    const auto arguments = brassling::tools::commandLineArguments (argc, argv);

    try
    {
        auto options = parseRenderOptions (arguments);

        if (options.showHelp)
        {
            std::cout << renderUsage();
            return 0;
        }

        if (options.listPresets)
        {
            std::cout << describePresets();
            return 0;
        }

        if (options.plugin == juce::File())
            options.plugin = installedModuleOrThrow();

        std::signal (SIGINT, onInterrupt);
        std::signal (SIGTERM, onInterrupt);

        // Hosting needs the framework's message manager, as a DAW's main thread has.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        const auto summary = renderFile (options, makeProgress(), interrupted);
        std::cout << describeSummary (options, summary) << std::endl;
        return 0;
    }
    catch (const RenderError& error)
    {
        std::cerr << toolName << ": error: " << error.what() << std::endl;
        return error.isUsage ? usageExitCode : 1;
    }
    catch (const std::exception& error)
    {
        std::cerr << toolName << ": error: " << error.what() << std::endl;
        return 1;
    }
}
