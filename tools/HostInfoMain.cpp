// brassling-host-info: loads a "Brassling Guitar.vst3" module through the
// framework's VST3 hosting and prints what a host sees of it, one fact a line.

#include "CommandLineArguments.h"
#include "HostedParameters.h"
#include "InstalledModule.h"
#include "PluginHosting.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    constexpr const char* toolName = "brassling-host-info";
    constexpr double defaultSampleRate = 48000.0;
    constexpr int defaultBlockSize = 512;

    void printUsage()
    {
        std::cout << "usage: " << toolName << " [--plugin PATH] [--sample-rate HZ]\n";
        std::cout << "\n"
                     "Loads a VST3 module the way a DAW does and prints what the host sees:\n"
                     "identity, buses and layouts, parameters, tail and latency.\n"
                     "\n"
                     "  --plugin PATH       the .vst3 bundle to load; by default the first \""
                  << brassling::tools::moduleBundleName << "\"\n";
        std::cout << "                      in " << brassling::tools::describeModuleSearch() << "\n";
        std::cout << "                      a bare PATH argument means the same\n"
                     "  --sample-rate HZ    the rate to activate it at for tail and latency (default 48000)\n"
                     "  --help              this text\n";
    }

    // Returns the exit code so that main can report and leave in one statement. The message goes
    // to the error stream, which keeps standard output to facts alone.
    int fail (const juce::String& message)
    {
        std::cerr << toolName << ": error: " << message << std::endl;
        return 1;
    }

    // Ends the line without flushing; main flushes once after the last fact.
    void printFact (const juce::String& key, const juce::String& value)
    {
        std::cout << key << ": " << value << '\n';
    }

    juce::String describeSet (const juce::AudioChannelSet& set)
    {
        return set.isDisabled() ? juce::String ("disabled") : set.getDescription().toLowerCase();
    }

    void printIdentity (const juce::PluginDescription& description)
    {
        printFact ("name", description.name);
        printFact ("vendor", description.manufacturerName);
        printFact ("version", description.version);
        printFact ("category", description.category);
        printFact ("instrument", description.isInstrument ? "yes" : "no");
        printFact ("format", description.pluginFormatName);
    }

    // Inputs come first, then outputs, each numbered from 0. What is printed is the default layout
    // and state of a bus, not what is active at the moment.
    void printBuses (juce::AudioPluginInstance& plugin)
    {
        for (const bool isInput : { true, false })
            for (int index = 0; index < plugin.getBusCount (isInput); ++index)
            {
                const auto* bus = plugin.getBus (isInput, index);
                printFact (juce::String (isInput ? "input" : "output") + " bus " + juce::String (index),
                           "\"" + bus->getName() + "\" " + describeSet (bus->getDefaultLayout())
                               + (bus->isEnabledByDefault() ? ", on by default" : ", off by default"));
            }
    }

    // Asks about the four pairings of mono and stereo, in the order mono to mono, mono to stereo,
    // stereo to mono, stereo to stereo. Each layout has one bus a side, so a module with another
    // number of buses refuses them all.
    void printLayouts (juce::AudioPluginInstance& plugin)
    {
        const juce::AudioChannelSet sets[] = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };

        for (const auto& in : sets)
            for (const auto& out : sets)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (in);
                layout.outputBuses.add (out);
                printFact ("layout " + describeSet (in) + " -> " + describeSet (out),
                           plugin.checkBusesLayoutSupported (layout) ? "accepted" : "refused");
            }
    }

    void printParameters (juce::AudioPluginInstance& plugin)
    {
        const auto& parameters = plugin.getParameters();
        printFact ("parameters", juce::String (parameters.size()));

        for (auto* parameter : parameters)
        {
            // Only parameters of this type can give the ID that the VST3 side uses.
            const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);
            const auto id = brassling::hosting::describeParameterId (*parameter);
            const auto vst3Id = hosted != nullptr ? hosted->getParameterID() : juce::String();
            // Compared by address, so no parameter is marked when the plug-in has no bypass.
            const bool isBypass = parameter == plugin.getBypassParameter();

            // The default is a normalised value from 0 to 1; getText turns it into the words the
            // plug-in shows for it. The 128 limits the length of the texts.
            printFact ("parameter " + juce::String (parameter->getParameterIndex()),
                       "\"" + parameter->getName (128) + "\""
                           + " id " + id + (vst3Id != id ? " (VST3 " + vst3Id + ")" : juce::String())
                           + ", default " + parameter->getText (parameter->getDefaultValue(), 128)
                           + (parameter->isAutomatable() ? ", automatable" : "")
                           + (isBypass ? ", the host's bypass" : ""));
        }
    }

    // Tail and latency can depend on the sample rate, so they are read between prepareToPlay and
    // releaseResources, while the plug-in is set up for the chosen rate.
    void printActivatedFacts (juce::AudioPluginInstance& plugin, double sampleRate)
    {
        plugin.prepareToPlay (sampleRate, defaultBlockSize);

        const auto tailSeconds = plugin.getTailLengthSeconds();
        // The host is told the tail in seconds, and it is turned back into samples: 0.5 s at 48000
        // Hz prints as 24000. Rounding absorbs a product that falls just short of a whole number.
        printFact ("tail", juce::String (juce::roundToInt (tailSeconds * sampleRate)) + " samples at "
                               + juce::String (sampleRate, 0) + " Hz (" + juce::String (tailSeconds, 3) + " s)");
        printFact ("latency", juce::String (plugin.getLatencySamples()) + " samples");

        plugin.releaseResources();
    }

    // None of these questions needs the plug-in activated, so they can follow the release of its
    // resources.
    void printFixedAnswers (juce::AudioPluginInstance& plugin)
    {
        printFact ("64-bit processing", plugin.supportsDoublePrecisionProcessing() ? "yes" : "no");
        printFact ("midi in", plugin.acceptsMidi() ? "yes" : "no");
        printFact ("midi out", plugin.producesMidi() ? "yes" : "no");
        printFact ("programs", juce::String (plugin.getNumPrograms()));
    }
}

// Settles the module and the rate first, then loads the module and prints its facts. Whatever
// fails on the way ends the run with exit code 1 before any fact is printed.
int main (int argc, char* argv[])
{
    juce::File bundle;
    double sampleRate = defaultSampleRate;

    const auto arguments = brassling::tools::commandLineArguments (argc, argv);

    // Arguments are handled from left to right. The last module path given wins, and --help ends
    // the run as soon as it is reached.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // An option that needs a value but stands last matches neither branch below and ends up in
        // the error for incomplete options.
        const bool hasValue = i + 1 < arguments.size();

        if (argument == "--help" || argument == "-h")
        {
            printUsage();
            return 0;
        }

        // Stepping the index here consumes the value, which would otherwise be taken for a bare
        // module path on the next round.
        if (argument == "--plugin" && hasValue)
            bundle = brassling::hosting::resolveUserPath (arguments[++i]);
        else if (argument == "--sample-rate" && hasValue)
        {
            // A word that is no number reads as 0, and the range check then refuses it. So does a
            // rate typed in kilohertz, such as 44.1.
            sampleRate = arguments[++i].getDoubleValue();

            if (sampleRate < 8000.0 || sampleRate > 384000.0)
                return fail ("--sample-rate must lie between 8000 and 384000 Hz");
        }
        else if (! argument.startsWith ("-"))
            bundle = brassling::hosting::resolveUserPath (argument);
        else
            return fail ("unknown or incomplete option " + argument + " (see --help)");
    }

    // With no module named, the installed one where hosts look.
    juce::String foundIn = "named on the command line";

    // An empty File means that no path was given, and only then is the search made.
    if (bundle == juce::File())
    {
        const auto found = brassling::tools::findInstalledModule();

        if (! found)
            return fail (brassling::tools::noInstalledModuleMessage());

        bundle = found->bundle;
        // Printed later as the module source, to show which of the searched places supplied the
        // module.
        foundIn = "found in " + found->foundIn;
    }

    // Hosting needs the framework's message manager, as a DAW's main thread has.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::String error;
    // The block size here is the same one that the activation uses later.
    auto hosted = brassling::hosting::loadPlugin (bundle, sampleRate, defaultBlockSize, error);

    if (hosted.instance == nullptr)
        return fail (error);

    printFact ("module", bundle.getFullPathName());
    printFact ("module source", foundIn);
    printIdentity (hosted.description);
    printBuses (*hosted.instance);
    printLayouts (*hosted.instance);
    printParameters (*hosted.instance);
    printActivatedFacts (*hosted.instance, sampleRate);
    printFixedAnswers (*hosted.instance);
    std::cout << std::flush;

    // The plug-in is unloaded here, while the message manager it relies on is still alive.
    hosted.instance.reset();
    return 0;
}
