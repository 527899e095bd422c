#include "Lv2Plugin.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brassling::lv2
{
    namespace
    {
        // Lets the host move the knobs a little after it moves a port, often
        // enough for a knob to follow automation smoothly.
        constexpr int publishingHz = 30;

        // The processor knows it runs as an LV2 plug-in, as in the
        // framework's own wrappers.
        std::unique_ptr<BrasslingGuitar> makeProcessor()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
            auto processor = std::make_unique<BrasslingGuitar>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return processor;
        }
    }

    Plugin::Plugin (double sampleRate, int maximumBlockSize, const LV2_URID_Map& map)
        : guitar (makeProcessor()),
          audio (2, maximumBlockSize),
          maximumBlock (maximumBlockSize),
          atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
          atomString (map.map (map.handle, LV2_ATOM__String)),
          stateKey (map.map (map.handle, stateKeyUri().toRawUTF8()))
    {
        for (size_t i = 0; i < lv2Ports::numSettings; ++i)
        {
            settings[i] = guitar->parameters.getParameter (parameterIds::all[i]);
            engineValues[i] = guitar->parameters.getRawParameterValue (parameterIds::all[i]);
            seenPortValues[i].store (std::numeric_limits<float>::quiet_NaN());
        }

        // The buses' default layout, stereo in and out, is the ports'.
        guitar->enableAllBuses();
        guitar->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        guitar->prepareToPlay (sampleRate, maximumBlockSize);
        startTimerHz (publishingHz);
    }

    Plugin::~Plugin()
    {
        stopTimer();
        guitar->releaseResources();
    }

    void Plugin::connect (uint32_t port, void* data) noexcept
    {
        namespace ports = lv2Ports;
        const auto* input = static_cast<const float*> (data);
        auto* output = static_cast<float*> (data);

        if (ports::isSetting (port))
            settingPorts[ports::settingOf (port)] = input;
        else if (port == ports::audioIn1 || port == ports::audioIn2)
            audioIn[port - ports::audioIn1] = input;
        else if (port == ports::audioOut1 || port == ports::audioOut2)
            audioOut[port - ports::audioOut1] = output;
        else if (port == ports::enabled)
            enabledPort = input;
        else if (port == ports::freeWheeling)
            freeWheelingPort = input;
        else if (port == ports::latency)
            latencyPort = output;
        else if (port == ports::pitch)
            pitchPort = output;
        else if (port == ports::eventsOut)
            eventsOut = static_cast<LV2_Atom_Sequence*> (data);
    }

    float Plugin::settingValue (size_t setting) const noexcept
    {
        return engineValues[setting]->load (std::memory_order_relaxed);
    }

    // A port whose value has changed since the last block sets its parameter,
    // the normalised value stored as the framework's VST3 wrapper stores a
    // host's, and the engine's copy set as the parameter tree sets it: the
    // same value gives the same bits in both formats. The tree and the
    // listeners are told later, on the message thread, as neither may be
    // called from here. After a restored state the ports may still hold what
    // the host had before (a session saved when the settings were not ports
    // has none); they are taken as seen, and only a port that moves after
    // that counts.
    void Plugin::takeSettingsFromPorts() noexcept
    {
        const auto portsStale = portsStaleAfterRestore.exchange (false, std::memory_order_acq_rel);

        for (size_t i = 0; i < lv2Ports::numSettings; ++i)
        {
            if (settingPorts[i] == nullptr)
                continue;

            const auto value = *settingPorts[i];

            if (value == seenPortValues[i].load (std::memory_order_relaxed))
                continue;

            seenPortValues[i].store (value, std::memory_order_release);

            if (portsStale || std::isnan (value))
                continue;

            auto& parameter = *settings[i];
            parameter.setValue (parameter.convertTo0to1 (value));
            engineValues[i]->store (parameter.convertFrom0to1 (parameter.getValue()));
            takenFromPort[i].store (true, std::memory_order_release);
        }
    }

    void Plugin::run (uint32_t numSamples) noexcept
    {
        takeSettingsFromPorts();
        guitar->setNonRealtime (freeWheelingPort != nullptr && *freeWheelingPort > 0.5f);

        // A host bounds its blocks by the length it gave at instantiation;
        // one that does not is served in blocks of that length.
        for (uint32_t start = 0; start < numSamples; start += static_cast<uint32_t> (maximumBlock))
            processPart (start, static_cast<int> (std::min (numSamples - start, static_cast<uint32_t> (maximumBlock))));

        writeOutputs();
    }

    void Plugin::processPart (uint32_t start, int length) noexcept
    {
        std::array<float*, 2> channels { audio.getWritePointer (0), audio.getWritePointer (1) };

        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            if (audioIn[channel] != nullptr)
                std::copy (audioIn[channel] + start, audioIn[channel] + start + length, channels[channel]);
            else
                std::fill (channels[channel], channels[channel] + length, 0.0f);
        }

        // The preallocated channels, as long as the part: no allocation.
        juce::AudioBuffer<float> part (channels.data(), static_cast<int> (channels.size()), length);

        if (enabledPort == nullptr || *enabledPort > 0.5f)
            guitar->processBlock (part, noMidi);
        else
            guitar->processBlockBypassed (part, noMidi);

        for (size_t channel = 0; channel < channels.size(); ++channel)
            if (audioOut[channel] != nullptr)
                std::copy (channels[channel], channels[channel] + length, audioOut[channel] + start);
    }

    void Plugin::writeOutputs() noexcept
    {
        if (pitchPort != nullptr)
            *pitchPort = guitar->trackedHz.load (std::memory_order_relaxed);

        if (latencyPort != nullptr)
            *latencyPort = static_cast<float> (guitar->getLatencySamples());

        // The event output carries nothing, but must hold a valid, empty
        // sequence.
        if (eventsOut != nullptr)
        {
            eventsOut->atom.type = atomSequence;
            eventsOut->atom.size = sizeof (LV2_Atom_Sequence_Body);
            eventsOut->body.unit = 0;
            eventsOut->body.pad = 0;
        }
    }

    // The engine's copy is already the value, and the saved state reads it
    // there; the parameter's listeners (the window's knobs, the host view of
    // the framework) are told here.
    void Plugin::publishPortValues()
    {
        for (size_t i = 0; i < lv2Ports::numSettings; ++i)
            if (takenFromPort[i].exchange (false, std::memory_order_acq_rel))
                settings[i]->sendValueChangedMessageToListeners (settings[i]->getValue());
    }
}
