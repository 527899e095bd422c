// Loads every preset in a folder into a VST3 module the way a DAW's preset
// browser does, through the framework's VST3 hosting (the .vstpreset reader
// of its VST3 client extensions), and prints the parameter values each one
// gives. The installer test runs it on the installed presets and module.
//
//   installed-presets-check MODULE FOLDER
//
// Exits 1 when the module does not load, the folder holds no preset, or the
// module refuses one of them.

#include "CommandLineArguments.h"
#include "HostedParameters.h"
#include "PluginHosting.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    // Hands a preset to the module's VST3 side; false when it is refused.
    bool loadPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& preset)
    {
        struct PresetLoader : juce::ExtensionsVisitor
        {
            const juce::MemoryBlock& data;
            bool loaded = false;

            explicit PresetLoader (const juce::MemoryBlock& presetData) : data (presetData) {}

            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        };

        PresetLoader loader (preset);
        plugin.getExtensions (loader);
        return loader.loaded;
    }

    juce::String describeValues (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray values;

        for (const auto& id : brassling::hosting::brasslingParameterIds())
            if (auto* parameter = brassling::hosting::findParameter (plugin, id))
                values.add (id + "=" + parameter->getText (parameter->getValue(), 32));

        return values.joinIntoString (" ");
    }
}

int main (int argc, char* argv[])
{
    const auto arguments = brassling::tools::commandLineArguments (argc, argv);

    if (arguments.size() != 2)
    {
        std::cerr << "usage: installed-presets-check MODULE FOLDER" << std::endl;
        return 2;
    }

    // Hosting needs the framework's message manager, as a DAW's main thread has.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::String error;
    auto hosted = brassling::hosting::loadPlugin (juce::File (arguments[0]), 48000.0, 512, error);

    if (hosted.instance == nullptr)
    {
        std::cerr << "installed-presets-check: " << error << std::endl;
        return 1;
    }

    auto presets = juce::File (arguments[1]).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    presets.sort();

    if (presets.isEmpty())
    {
        std::cerr << "installed-presets-check: no .vstpreset in " << arguments[1] << std::endl;
        return 1;
    }

    int refused = 0;

    for (const auto& preset : presets)
    {
        juce::MemoryBlock data;

        if (preset.loadFileAsData (data) && loadPreset (*hosted.instance, data))
        {
            std::cout << "loaded " << preset.getFileName() << ": " << describeValues (*hosted.instance) << std::endl;
        }
        else
        {
            std::cout << "REFUSED " << preset.getFileName() << std::endl;
            ++refused;
        }
    }

    return refused == 0 ? 0 : 1;
}
