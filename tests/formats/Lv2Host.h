#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The least an LV2 host must do to run the plug-in: load the bundle's binary,
// instantiate it with the features its data files require (URID map, options
// with the block size, bounded block length), connect every port, and run it.
// The settings are control ports, set by their symbols (the parameter IDs) as
// a host sets them; the plug-in's outputs are read from its output ports.
namespace brassling::test
{
    class Lv2Host
    {
    public:
        static constexpr int numChannels = 2;

        // The setting ports' symbols, in their index order from the first
        // setting port on (checked against the bundle's dsp.ttl).
        static constexpr std::array<const char*, 6> settingSymbols { "input", "gate", "brightness", "mix", "level", "ensemble" };

        Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, uint32_t maxBlockSize);
        ~Lv2Host();

        Lv2Host (const Lv2Host&) = delete;
        Lv2Host& operator= (const Lv2Host&) = delete;

        // Empty if the plug-in is loaded and running; otherwise what went wrong.
        const std::string& error() const { return loadError; }

        // The host's bypass switch, the "enabled" port.
        void setEnabled (bool shouldProcess) { enabledPort = shouldProcess ? 1.0f : 0.0f; }

        // A setting's port, by its symbol, in the parameter's own units;
        // the plug-in reads it at the start of the next block.
        void setPort (const std::string& symbol, float value);
        float portValue (const std::string& symbol) const;

        // Deactivates and activates the instance again, as a host does after
        // running it once to measure it.
        void reactivate();

        // One block of stereo audio through the plug-in.
        void run (const float* const* input, float* const* output, uint32_t numSamples);

        // The two halves of run() apart from the audio copies, for a test that
        // watches what the plug-in itself does in a block: first the host
        // readies the event ports, then the plug-in runs on whatever the
        // audio ports hold.
        void prepareEventPorts();
        void runPlugin (uint32_t numSamples);

        float reportedLatency() const { return latencyPort; }
        float reportedPitch() const { return pitchPort; }

        // Whether the plug-in left a valid, empty event sequence on its event output.
        bool eventOutputIsAnEmptySequence() const;

        // What a state library (lilv) needs to restore a state into this
        // instance, as LV2's own types: the LV2_Descriptor, the LV2_Handle, and
        // the host's features (the URID map first), null-terminated.
        const void* descriptor() const;
        // The URI this host mapped to a URID, for a state library that
        // writes a state out (an LV2_URID_Unmap); null for one never mapped.
        const char* uriOf (uint32_t urid) const;
        void* instanceHandle() const;
        const void* const* features() const;

    private:
        struct Library;

        std::unique_ptr<Library> library;
        std::string loadError;
        std::string uri;

        std::vector<std::string> urids;
        int32_t maxBlock;
        float latencyPort = -1.0f, freeWheelingPort = 0.0f, enabledPort = 1.0f, pitchPort = -1.0f;
        std::array<float, settingSymbols.size()> settingPorts {};
        std::vector<std::vector<float>> inputBuffers, outputBuffers;
        std::vector<uint64_t> eventsIn, eventsOut; // 64-bit words keep the atoms aligned

        uint32_t map (const char* uriToMap);
        size_t settingIndex (const std::string& symbol) const;
    };
}
