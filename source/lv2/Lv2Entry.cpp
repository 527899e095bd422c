// The LV2 entry point: the framework's LV2 wrapper (its lv2_descriptor is
// renamed frameworkLv2Descriptor by the build) with what it leaves out of
// telling a host the parameter values. The wrapper sends a value only when
// it changes; a host that starts an instance, or asks with patch:Get, hears
// nothing and shows every parameter at 0. Here every value is sent as a
// patch:Set on the control output in the first block after each activation
// (a host may run an instance once to measure it and drop that block's
// messages, then activate it again) and in the block that answers a
// patch:Get. Audio and everything else pass to the wrapper unchanged.

#include "processor/CreatedProcessor.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>

extern "C" const LV2_Descriptor* frameworkLv2Descriptor (uint32_t index);

namespace
{
    constexpr size_t maxInstances = 64;
    constexpr size_t maxParameters = 16;

    struct Instance
    {
        std::atomic<LV2_Handle> handle { nullptr }; // the wrapper's; null while the slot is free
        juce::AudioProcessor* processor = nullptr;
        uint32_t controlInPort = 0, controlOutPort = 0;
        const LV2_Atom_Sequence* controlIn = nullptr;
        LV2_Atom_Sequence* controlOut = nullptr;
        LV2_Atom_Forge forge {};
        LV2_URID patchGet = 0, patchSet = 0, patchProperty = 0, patchValue = 0;
        std::array<LV2_URID, maxParameters> parameterUrids {};
        std::array<juce::RangedAudioParameter*, maxParameters> parameters {};
        size_t numParameters = 0;
        std::atomic<bool> announce { true };
    };

    // Hosts hand back the wrapper's own handle (its window reaches the
    // instance through it), so the entry point keeps what it needs beside
    // it, found by the handle without a lock.
    std::array<Instance, maxInstances> instances;

    Instance* find (LV2_Handle handle)
    {
        for (auto& instance : instances)
            if (instance.handle.load (std::memory_order_acquire) == handle)
                return &instance;

        return nullptr;
    }

    LV2_URID_Map* uridMap (const LV2_Feature* const* features)
    {
        for (auto feature = features; *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
                return static_cast<LV2_URID_Map*> ((*feature)->data);

        return nullptr;
    }

    const LV2_Descriptor& framework() { return *frameworkLv2Descriptor (0); }

    // The wrapper's ports: the audio inputs, the audio outputs, then its
    // control input and output.
    void describe (Instance& instance, juce::AudioProcessor& processor, LV2_URID_Map& map)
    {
        const auto numAudioPorts = static_cast<uint32_t> (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels());
        instance.controlInPort = numAudioPorts;
        instance.controlOutPort = numAudioPorts + 1;
        instance.processor = &processor;

        const auto urid = [&] (const juce::String& uri) { return map.map (map.handle, uri.toRawUTF8()); };
        lv2_atom_forge_init (&instance.forge, &map);
        instance.patchGet = urid (LV2_PATCH__Get);
        instance.patchSet = urid (LV2_PATCH__Set);
        instance.patchProperty = urid (LV2_PATCH__property);
        instance.patchValue = urid (LV2_PATCH__value);

        // The parameters the bundle's description lists: each one of the
        // processor's own, by its ID under the plug-in's URI. The wrapper's
        // bypass is the host's enabled port instead.
        instance.numParameters = 0;

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr || parameter == processor.getBypassParameter() || instance.numParameters == maxParameters)
                continue;

            instance.parameters[instance.numParameters] = ranged;
            instance.parameterUrids[instance.numParameters] = urid (juce::String (JucePlugin_LV2URI) + ":" + ranged->getParameterID());
            ++instance.numParameters;
        }

        instance.announce.store (true);
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        takeCreatedProcessor();
        const auto handle = framework().instantiate (&framework(), sampleRate, bundlePath, features);
        auto* processor = takeCreatedProcessor();
        auto* map = uridMap (features);

        if (handle == nullptr || processor == nullptr || map == nullptr)
            return handle;

        for (auto& instance : instances)
        {
            LV2_Handle free = nullptr;

            if (instance.handle.load() == nullptr && instance.handle.compare_exchange_strong (free, handle))
            {
                describe (instance, *processor, *map);
                break;
            }
        }

        return handle;
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        if (auto* instance = find (handle))
        {
            if (port == instance->controlInPort)
                instance->controlIn = static_cast<const LV2_Atom_Sequence*> (data);
            else if (port == instance->controlOutPort)
                instance->controlOut = static_cast<LV2_Atom_Sequence*> (data);
        }

        framework().connect_port (handle, port, data);
    }

    void activate (LV2_Handle handle)
    {
        if (auto* instance = find (handle))
            instance->announce.store (true);

        if (framework().activate != nullptr)
            framework().activate (handle);
    }

    bool asksForValues (const Instance& instance)
    {
        if (instance.controlIn == nullptr)
            return false;

        LV2_ATOM_SEQUENCE_FOREACH (instance.controlIn, event)
        {
            if (lv2_atom_forge_is_object_type (&instance.forge, event->body.type)
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == instance.patchGet)
                return true;
        }

        return false;
    }

    // Appends one patch:Set per parameter, in the parameter's own units, to
    // what the wrapper wrote; stops where the host's buffer ends.
    void sendValues (Instance& instance, uint32_t bodyCapacity)
    {
        for (size_t i = 0; i < instance.numParameters; ++i)
        {
            alignas (LV2_Atom_Event) uint8_t event[128];
            auto& forge = instance.forge;
            lv2_atom_forge_set_buffer (&forge, event, sizeof (event));
            lv2_atom_forge_frame_time (&forge, 0);

            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, instance.patchSet);
            lv2_atom_forge_key (&forge, instance.patchProperty);
            lv2_atom_forge_urid (&forge, instance.parameterUrids[i]);
            lv2_atom_forge_key (&forge, instance.patchValue);
            const auto* parameter = instance.parameters[i];
            lv2_atom_forge_float (&forge, parameter->convertFrom0to1 (parameter->getValue()));
            lv2_atom_forge_pop (&forge, &frame);

            if (instance.controlOut->atom.size > bodyCapacity
                || lv2_atom_sequence_append_event (instance.controlOut, bodyCapacity, reinterpret_cast<const LV2_Atom_Event*> (event)) == nullptr)
                return;
        }
    }

    void run (LV2_Handle handle, uint32_t numSamples)
    {
        auto* instance = find (handle);

        if (instance == nullptr || instance->controlOut == nullptr)
        {
            framework().run (handle, numSamples);
            return;
        }

        // The host states its buffer's capacity in the output's size; the
        // wrapper overwrites it with what it writes.
        const auto capacity = instance->controlOut->atom.size;
        const auto announce = instance->announce.exchange (false) || asksForValues (*instance);

        framework().run (handle, numSamples);

        if (announce && capacity > sizeof (LV2_Atom_Sequence_Body))
            sendValues (*instance, capacity);
    }

    void cleanup (LV2_Handle handle)
    {
        auto* instance = find (handle);
        framework().cleanup (handle);

        if (instance != nullptr)
        {
            instance->controlIn = nullptr;
            instance->controlOut = nullptr;
            instance->handle.store (nullptr, std::memory_order_release);
        }
    }

    const void* extensionData (const char* uri) { return framework().extension_data (uri); }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || frameworkLv2Descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { framework().URI, instantiate, connectPort, activate, run,
                                             framework().deactivate, cleanup, extensionData };
    return &descriptor;
}
