#include "Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <dlfcn.h>

namespace brassling::test
{
    namespace
    {
        // The port numbers the bundle's dsp.ttl declares (checked by the bundle tests).
        enum Port : uint32_t
        {
            audioIn1 = 0,
            audioOut1 = 2,
            controlInPort = 4,
            controlOutPort = 5,
            latencyPortIndex = 6,
            freeWheelingPortIndex = 7,
            enabledPortIndex = 8,
        };

        constexpr size_t controlBufferBytes = 16384; // above the ports' declared minimum size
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
        LV2_Atom_Forge forge {};
    };

    Lv2Host::Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, uint32_t maxBlockSize)
        : library (std::make_unique<Library>()),
          uri (pluginUri),
          maxBlock (static_cast<int32_t> (maxBlockSize)),
          inputBuffers (numChannels, std::vector<float> (maxBlockSize)),
          outputBuffers (numChannels, std::vector<float> (maxBlockSize)),
          controlIn (controlBufferBytes / sizeof (uint64_t)),
          controlOut (controlBufferBytes / sizeof (uint64_t))
    {
        auto& lib = *library;
        const auto bundle = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";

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

        for (int channel = 0; channel < numChannels; ++channel)
        {
            lib.descriptor->connect_port (lib.instance, audioIn1 + static_cast<uint32_t> (channel), inputBuffers[static_cast<size_t> (channel)].data());
            lib.descriptor->connect_port (lib.instance, audioOut1 + static_cast<uint32_t> (channel), outputBuffers[static_cast<size_t> (channel)].data());
        }

        lib.descriptor->connect_port (lib.instance, controlInPort, controlIn.data());
        lib.descriptor->connect_port (lib.instance, controlOutPort, controlOut.data());
        lib.descriptor->connect_port (lib.instance, latencyPortIndex, &latencyPort);
        lib.descriptor->connect_port (lib.instance, freeWheelingPortIndex, &freeWheelingPort);
        lib.descriptor->connect_port (lib.instance, enabledPortIndex, &enabledPort);

        lv2_atom_forge_init (&lib.forge, &lib.mapFeatureData);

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
        return urids.emplace (uriToMap, static_cast<uint32_t> (urids.size() + 1)).first->second;
    }

    std::string Lv2Host::unmap (uint32_t urid) const
    {
        for (const auto& [mappedUri, id] : urids)
            if (id == urid)
                return mappedUri;

        return {};
    }

    void Lv2Host::setParameter (const std::string& parameterUri, float value)
    {
        pendingParameters.emplace_back (map (parameterUri.c_str()), value);
    }

    void Lv2Host::setSwitch (const std::string& parameterUri, bool on)
    {
        pendingSwitches.emplace_back (map (parameterUri.c_str()), on);
    }

    void Lv2Host::writeControlInput()
    {
        if (! loadError.empty())
            return;

        auto& forge = library->forge;
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlBufferBytes);

        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        // One patch:Set of a property; writeValue forges the value's atom.
        const auto forgeSet = [&] (uint32_t property, auto writeValue) {
            lv2_atom_forge_frame_time (&forge, 0);

            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            writeValue();
            lv2_atom_forge_pop (&forge, &object);
        };

        for (const auto& [property, value] : pendingParameters)
            forgeSet (property, [&, number = value] { lv2_atom_forge_float (&forge, number); });

        for (const auto& [property, on] : pendingSwitches)
            forgeSet (property, [&, isOn = on] { lv2_atom_forge_bool (&forge, isOn); });

        pendingSwitches.clear();

        if (askForValues)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
            askForValues = false;
        }

        lv2_atom_forge_pop (&forge, &sequence);
        pendingParameters.clear();

        // The output port receives its capacity, as an empty chunk.
        auto* output = reinterpret_cast<LV2_Atom*> (controlOut.data());
        output->size = controlBufferBytes - sizeof (LV2_Atom);
        output->type = map (LV2_ATOM__Chunk);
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

        writeControlInput();
        runPlugin (numSamples);

        for (size_t channel = 0; channel < numChannels; ++channel)
            std::copy (outputBuffers[channel].begin(), outputBuffers[channel].begin() + numSamples, output[channel]);
    }

    void Lv2Host::runPlugin (uint32_t numSamples)
    {
        if (loadError.empty())
            library->descriptor->run (library->instance, numSamples);
    }

    std::map<std::string, float> Lv2Host::reportedParameters()
    {
        std::map<std::string, float> values;

        if (! loadError.empty())
            return values;

        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());

        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != map (LV2_ATOM__Object))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

            if (property != nullptr && value != nullptr && property->type == map (LV2_ATOM__URID) && value->type == map (LV2_ATOM__Float))
                values[unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }

        return values;
    }
}
