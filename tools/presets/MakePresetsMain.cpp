// brassling-make-presets: writes the factory presets (source/presets/
// FactoryPresets.h) as VST3 preset files, each from the state the built VST3
// module itself saves for the preset's values. (The LV2 presets are the
// presets' port values, written with the LV2 bundle's data files.)
//
//   brassling-make-presets MODULE.vst3 VST3-FOLDER

#include "CommandLineArguments.h"
#include "HostedComponentState.h"
#include "HostedParameters.h"
#include "PluginHosting.h"
#include "Vst3PresetFile.h"
#include "presets/FactoryPresets.h"

#include <iostream>
#include <stdexcept>

namespace
{
    using namespace brassling;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Failure : std::runtime_error
    {
        explicit Failure (const juce::String& message) : std::runtime_error (message.toStdString()) {}
    };

    void setPresetValues (juce::AudioPluginInstance& plugin, const factoryPresets::FactoryPreset& preset)
    {
        for (const auto* id : parameterIds::all)
        {
            float value = 0.0f;
            factoryPresets::valueOf (preset, id, value);

            auto* parameter = hosting::findParameter (plugin, id);

            if (parameter == nullptr)
                throw Failure (juce::String ("the module has no parameter ") + id);

            juce::String error;
            const auto normalised = hosting::normalisedValueFor (*parameter, juce::String (value), error);

            if (! normalised)
                throw Failure (juce::String (preset.name) + ": " + error);

            parameter->setValue (*normalised);
        }
    }

    // A fresh instance set to the preset's values, run for one block so that
    // the values have reached the processor, as in a host that saves a preset.
    juce::MemoryBlock savedStateFor (const juce::File& module, const factoryPresets::FactoryPreset& preset, juce::PluginDescription& description)
    {
        juce::String error;
        auto hosted = hosting::loadPlugin (module, sampleRate, blockSize, error);

        if (hosted.instance == nullptr)
            throw Failure (error);

        auto& plugin = *hosted.instance;
        description = hosted.description;
        setPresetValues (plugin, preset);

        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> silence (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (silence, midi);
        plugin.releaseResources();

        auto state = presets::componentState (plugin);

        if (state.isEmpty())
            throw Failure (juce::String (preset.name) + ": the module saved no state");

        return state;
    }

    void writeFile (const juce::File& file, const void* data, size_t size)
    {
        // Only changed bytes are written, so the files keep their times when a
        // rebuild gives the same presets.
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing.getSize() == size && std::memcmp (existing.getData(), data, size) == 0)
            return;

        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
            throw Failure ("cannot write " + file.getFullPathName());
    }

    void makePresets (const juce::File& module, const juce::File& vst3Folder)
    {
        juce::String error;
        const auto classId = presets::processorClassId (module, error);

        if (classId.isEmpty())
            throw Failure (error);

        for (const auto& preset : factoryPresets::all)
        {
            juce::PluginDescription description;
            const auto state = savedStateFor (module, preset, description);
            const auto metaInfo = presets::makeVst3PresetMetaInfo (preset.name, description.name, description.category);

            // The edit controller keeps no state of its own (the framework's
            // wrapper saves everything with the component), so there is no
            // "Cont" chunk.
            std::vector<presets::Vst3PresetChunk> chunks;
            chunks.push_back ({ "Comp", state });
            chunks.push_back ({ "Info", juce::MemoryBlock (metaInfo.toRawUTF8(), metaInfo.getNumBytesAsUTF8()) });

            const auto file = presets::makeVst3PresetFile (classId, chunks);
            writeFile (vst3Folder.getChildFile (juce::String (preset.name) + ".vstpreset"), file.getData(), file.getSize());

            std::cout << "preset: " << preset.name << std::endl;
        }
    }
}

int main (int argc, char* argv[])
{
    const auto arguments = tools::commandLineArguments (argc, argv);

    if (arguments.size() != 2)
    {
        std::cerr << "usage: brassling-make-presets MODULE.vst3 VST3-FOLDER" << std::endl;
        return 2;
    }

    try
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        makePresets (hosting::resolveUserPath (arguments[0]),
                     hosting::resolveUserPath (arguments[1]));
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "brassling-make-presets: error: " << error.what() << std::endl;
        return 1;
    }
}
