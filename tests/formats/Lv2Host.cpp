#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <dlfcn.h>
#include <stdexcept>

namespace brassling::test
{
    namespace
    {
        // The port numbers the bundle's dsp.ttl declares (checked by the bundle tests).
        enum Port : uint32_t
        {
            audioIn1 = 0,
            audioOut1 = 2,
            eventsInPort = 4,
            eventsOutPort = 5,
            latencyPortIndex = 6,
            freeWheelingPortIndex = 7,
            enabledPortIndex = 8,
            firstSettingPort = 9,
            pitchPortIndex = 15,
        };

        // The defaults the description gives, which a host starts the ports at.
        constexpr std::array<float, 6> settingDefaults { 6.0f, -55.0f, 0.65f, 100.0f, -6.0f, 0.0f };

        constexpr size_t eventBufferBytes = 4096;
    } // namespace

    struct Lv2Host::Library
    {
        void* handle = nullptr;
        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle instance = nullptr;

        LV2_URID_Map mapFeatureData {};
        LV2_Options_Option options[2] {};
        LV2_Feature mapFeature {}, optionsFeature {}, boundedBlockFeature {};
        const LV2_Feature* features[4] {};
    };

    Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, uint32_t maxBlockSize)
        : library (std::make_unique<Library>()),
          uri (pluginUri),
          maxBlock (static_cast<int32_t> (maxBlockSize)),
          inputBuffers (numChannels, std::vector<float> (maxBlockSize)),
          outputBuffers (numChannels, std::vector<float> (maxBlockSize)),
          eventsIn (eventBufferBytes / sizeof (uint64_t)),
          eventsOut (eventBufferBytes / sizeof (uint64_t))
    {
        auto& lib = *library;
        const auto bundle = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
        std::copy (settingDefaults.begin(), settingDefaults.end(), settingPorts.begin());

        // The binary the manifest names; the bundle tests check that it is this one.
        lib.handle = ::dlopen ((bundle + "libBrassling Guitar.so").c_str(), RTLD_NOW | RTLD_LOCAL);

        if (lib.handle == nullptr)
        {
            loadError = std::string ("dlopen: ") + ::dlerror();
            return;
        }

        const auto getDescriptor = reinterpret_cast<LV2_Descriptor_Function> (::dlsym (lib.handle, "lv2_descriptor"));
        lib.descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;

        if (lib.descriptor == nullptr || uri != lib.descriptor->URI)
        {
            loadError = "no plug-in " + uri + " in the binary";
            return;
        }

        lib.mapFeatureData.handle = this;
        lib.mapFeatureData.map = [] (LV2_URID_Map_Handle handle, const char* uriToMap) {
            return static_cast<Lv2Host*> (handle)->map (uriToMap);
        };

        lib.options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength),
                           sizeof (int32_t), map (LV2_ATOM__Int), &maxBlock };
        lib.options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        lib.mapFeature = { LV2_URID__map, &lib.mapFeatureData };
        lib.optionsFeature = { LV2_OPTIONS__options, lib.options };
        lib.boundedBlockFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        lib.features[0] = &lib.mapFeature;
        lib.features[1] = &lib.optionsFeature;
        lib.features[2] = &lib.boundedBlockFeature;

        lib.instance = lib.descriptor->instantiate (lib.descriptor, sampleRate, bundle.c_str(), lib.features);

        if (lib.instance == nullptr)
        {
            loadError = "instantiate refused";
            return;
        }

        const auto connect = [&] (uint32_t port, void* data) { lib.descriptor->connect_port (lib.instance, port, data); };

        for (int channel = 0; channel < numChannels; ++channel)
        {
            connect (audioIn1 + static_cast<uint32_t> (channel), inputBuffers[static_cast<size_t> (channel)].data());
            connect (audioOut1 + static_cast<uint32_t> (channel), outputBuffers[static_cast<size_t> (channel)].data());
        }

        connect (eventsInPort, eventsIn.data());
        connect (eventsOutPort, eventsOut.data());
        connect (latencyPortIndex, &latencyPort);
        connect (freeWheelingPortIndex, &freeWheelingPort);
        connect (enabledPortIndex, &enabledPort);

        for (size_t i = 0; i < settingPorts.size(); ++i)
            connect (firstSettingPort + static_cast<uint32_t> (i), &settingPorts[i]);

        connect (pitchPortIndex, &pitchPort);

        if (lib.descriptor->activate != nullptr)
            lib.descriptor->activate (lib.instance);
    }

    Lv2Host::~Lv2Host()
    {
        auto& lib = *library;

        if (lib.instance != nullptr)
        {
            if (lib.descriptor->deactivate != nullptr)
                lib.descriptor->deactivate (lib.instance);

            lib.descriptor->cleanup (lib.instance);
        }

        if (lib.handle != nullptr)
            ::dlclose (lib.handle);
    }

    const void* Lv2Host::descriptor() const { return library->descriptor; }
    void* Lv2Host::instanceHandle() const { return library->instance; }
    const void* const* Lv2Host::features() const { return reinterpret_cast<const void* const*> (library->features); }

    uint32_t Lv2Host::map (const char* uriToMap)
    {
        const auto found = std::find (urids.begin(), urids.end(), uriToMap);

        if (found != urids.end())
            return static_cast<uint32_t> (found - urids.begin()) + 1;

        urids.emplace_back (uriToMap);
        return static_cast<uint32_t> (urids.size());
    }

    const char* Lv2Host::uriOf (uint32_t urid) const
    {
        return urid >= 1 && urid <= urids.size() ? urids[urid - 1].c_str() : nullptr;
    }

    size_t Lv2Host::settingIndex (const std::string& symbol) const
    {
        for (size_t i = 0; i < settingSymbols.size(); ++i)
            if (symbol == settingSymbols[i])
                return i;

        throw std::invalid_argument ("no setting port " + symbol);
    }

    void Lv2Host::setPort (const std::string& symbol, float value) { settingPorts[settingIndex (symbol)] = value; }
    float Lv2Host::portValue (const std::string& symbol) const { return settingPorts[settingIndex (symbol)]; }

    // The input holds an empty sequence; the output receives its capacity,
    // as an empty chunk.
    void Lv2Host::prepareEventPorts()
    {
        auto* input = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
        input->atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
        input->body = { 0, 0 };

        auto* output = reinterpret_cast<LV2_Atom*> (eventsOut.data());
        output->size = eventBufferBytes - sizeof (LV2_Atom);
        output->type = map (LV2_ATOM__Chunk);
    }

    bool Lv2Host::eventOutputIsAnEmptySequence() const
    {
        const auto* output = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());
        const auto sequenceType = std::find (urids.begin(), urids.end(), LV2_ATOM__Sequence) - urids.begin() + 1;
        return output->atom.type == static_cast<uint32_t> (sequenceType) && output->atom.size == sizeof (LV2_Atom_Sequence_Body);
    }

    void Lv2Host::reactivate()
    {
        if (! loadError.empty())
            return;

        if (library->descriptor->deactivate != nullptr)
            library->descriptor->deactivate (library->instance);

        if (library->descriptor->activate != nullptr)
            library->descriptor->activate (library->instance);
    }

    void Lv2Host::run (const float* const* input, float* const* output, uint32_t numSamples)
    {
        if (! loadError.empty())
            return;

        for (size_t channel = 0; channel < numChannels; ++channel)
            std::copy (input[channel], input[channel] + numSamples, inputBuffers[channel].begin());

        prepareEventPorts();
        runPlugin (numSamples);

        for (size_t channel = 0; channel < numChannels; ++channel)
            std::copy (outputBuffers[channel].begin(), outputBuffers[channel].begin() + numSamples, output[channel]);
    }

    void Lv2Host::runPlugin (uint32_t numSamples)
    {
        if (loadError.empty())
            library->descriptor->run (library->instance, numSamples);
    }
}
