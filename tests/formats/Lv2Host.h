#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The least an LV2 host must do to run the plug-in: load the bundle's binary,
// instantiate it with the features its data files require (URID map, options
// with the block size, bounded block length), connect every port, and run it.
// Parameters are set the LV2 way, as patch:Set messages on the control input,
// and the values the plug-in reports come back the same way on its control
// output.
namespace brassling::test
{
    class Lv2Host
    {
    public:
        static constexpr int numChannels = 2;

        Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, uint32_t maxBlockSize);
        ~Lv2Host();

        Lv2Host (const Lv2Host&) = delete;
        Lv2Host& operator= (const Lv2Host&) = delete;

        // Empty if the plug-in is loaded and running; otherwise what went wrong.
        const std::string& error() const { return loadError; }

        // The host's bypass switch, the "enabled" port.
        void setEnabled (bool shouldProcess) { enabledPort = shouldProcess ? 1.0f : 0.0f; }

        // Sent with the next block, in the parameter's own units.
        void setParameter (const std::string& parameterUri, float value);

        // A switch set as its description's range says, an atom:Bool.
        void setSwitch (const std::string& parameterUri, bool on);

        // A patch:Get for every parameter, sent with the next block, as a host
        // asks when it opens its controls.
        void askForParameterValues() { askForValues = true; }

        // Deactivates and activates the instance again, as a host does after
        // running it once to measure it.
        void reactivate();

        // One block of stereo audio through the plug-in.
        void run (const float* const* input, float* const* output, uint32_t numSamples);

        // The two halves of run() apart from the audio copies, for a test that
        // watches what the plug-in itself does in a block: first the host
        // writes the pending messages and the output's capacity, then the
        // plug-in runs on whatever the audio ports hold.
        void writeControlInput();
        void runPlugin (uint32_t numSamples);

        float reportedLatency() const { return latencyPort; }

        // The parameter values the plug-in sent as patch:Set messages in the last
        // block, by parameter URI.
        std::map<std::string, float> reportedParameters();

        // What a state library (lilv) needs to restore a state into this
        // instance, as LV2's own types: the LV2_Descriptor, the LV2_Handle, and
        // the host's features (the URID map first), null-terminated.
        const void* descriptor() const;
        void* instanceHandle() const;
        const void* const* features() const;

    private:
        struct Library;

        std::unique_ptr<Library> library;
        std::string loadError;
        std::string uri;

        std::map<std::string, uint32_t> urids;
        int32_t maxBlock;
        float latencyPort = -1.0f, freeWheelingPort = 0.0f, enabledPort = 1.0f;
        std::vector<std::vector<float>> inputBuffers, outputBuffers;
        std::vector<uint64_t> controlIn, controlOut; // 64-bit words keep the atoms aligned
        std::vector<std::pair<uint32_t, float>> pendingParameters;
        std::vector<std::pair<uint32_t, bool>> pendingSwitches;
        bool askForValues = false;

        uint32_t map (const char* uriToMap);
        std::string unmap (uint32_t urid) const;
    };
}
