#pragma once

#include "Lv2MessageLoop.h"
#include "Lv2Ports.h"
#include "processor/BrasslingGuitar.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>

// One LV2 instance of the plug-in: the same processor the VST3 hosts drive,
// fed from the host's ports. The six settings are control ports; run() reads
// them at the start of each block, and a port's value becomes the block's
// target exactly as a VST3 host's value does. The plug-in's window and its
// parameter listeners learn of those values on the message thread, never
// from run(); a saved state holds them at once (SavedState.cpp).
namespace brassling::lv2
{
    class Plugin : private juce::Timer
    {
    public:
        Plugin (double sampleRate, int maximumBlockSize, const LV2_URID_Map& map);
        ~Plugin() override;

        Plugin (const Plugin&) = delete;
        Plugin& operator= (const Plugin&) = delete;

        void connect (uint32_t port, void* data) noexcept;
        void run (uint32_t numSamples) noexcept;

        // The state extension (Lv2SavedState.cpp): the processor's whole
        // saved state, in the form the first release saved it, so that old
        // sessions and presets load.
        LV2_State_Status store (LV2_State_Store_Function storeValue, LV2_State_Handle handle);
        LV2_State_Status restore (LV2_State_Retrieve_Function retrieveValue, LV2_State_Handle handle);

        BrasslingGuitar& processor() noexcept { return *guitar; }

        // A setting's value as the plug-in has it, in the parameter's units.
        float settingValue (size_t setting) const noexcept;

        // The port value run() last took a setting from or, after a restored
        // state, last chose to leave alone; NaN before the first block.
        float portValueSeen (size_t setting) const noexcept { return seenPortValues[setting].load (std::memory_order_acquire); }

        // Tells the parameter listeners (the window's knobs) of the values
        // run() took from the ports. Message thread.
        void publishPortValues();

    private:
        void timerCallback() override { publishPortValues(); }
        void takeSettingsFromPorts() noexcept;
        void processPart (uint32_t start, int length) noexcept;
        void writeOutputs() noexcept;

        PluginMessageLoop messageLoop;
        std::unique_ptr<BrasslingGuitar> guitar;
        std::array<juce::RangedAudioParameter*, lv2Ports::numSettings> settings {};
        std::array<std::atomic<float>*, lv2Ports::numSettings> engineValues {};

        std::array<const float*, lv2Ports::numSettings> settingPorts {};
        std::array<std::atomic<float>, lv2Ports::numSettings> seenPortValues;
        std::array<std::atomic<bool>, lv2Ports::numSettings> takenFromPort {};
        std::atomic<bool> portsStaleAfterRestore { false };

        std::array<const float*, 2> audioIn {};
        std::array<float*, 2> audioOut {};
        const float* enabledPort = nullptr;
        const float* freeWheelingPort = nullptr;
        float* latencyPort = nullptr;
        float* pitchPort = nullptr;
        LV2_Atom_Sequence* eventsOut = nullptr;

        juce::AudioBuffer<float> audio;
        juce::MidiBuffer noMidi;
        int maximumBlock;

        LV2_URID atomSequence, atomString, stateKey;
    };

    // Where the first release kept the processor's state: the plug-in's URI
    // and ":StateString", a text of the state's bytes in the framework's
    // base-64 form.
    juce::String stateKeyUri();
}
