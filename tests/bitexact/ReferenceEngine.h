#pragma once

#include "ReferenceRamp.h"

#include <cstdint>

namespace brassling::test
{

    // The sound engine written a second time, for the tests only, in its plainest
    // form: sample by sample, lag by lag, harmonic by harmonic, each formula as it
    // is defined, with no shortcut of any kind. The plug-in's own engine is free
    // to be laid out for speed, but it must produce exactly these output bits,
    // this pitch on every sample and this state at every block end.
    //
    // It shares no code with the plug-in: no header, no helper, no constant. A
    // fault in the plug-in therefore cannot sit in the reference as well. Its
    // fields carry the engine's names so that the two can be compared field by
    // field; parameters arrive as plain values instead of the parameter tree's
    // atomics, and the channel count of the input bus is passed in.

    struct ReferenceParameters
    {
        float inputDb = 6.0f;
        float gateDb = -55.0f;
        float brightness = 0.65f;
        float mix = 100.0f;
        float levelDb = -6.0f;
        float ensemble = 0.0f;
    };

    struct ReferenceTracker
    {
        // What prepare derives from the host rate.
        int decimation = 0;
        double analysisRate = 0.0;
        int minLag = 0;
        int maxLag = 0;
        float preFilterCoeff = 0.0f;

        // What the feed and the analysis change, and clear empties. The ring
        // holds the last 512 decimated samples; writePos is the oldest of them.
        float ring[512] {};
        std::uint64_t writePos = 0;
        int filled = 0;
        int decimationCount = 0;
        int hopCount = 0;
        float preFilterState1 = 0.0f;
        float preFilterState2 = 0.0f;
        double detectedHz = 0.0;

        void prepare (double sampleRate) noexcept;
        void clear() noexcept;
        void analyse() noexcept;
    };

    struct ReferenceEngine
    {
        static constexpr int numVoices = 3;
        static constexpr int numHarmonics = 24;

        struct StereoSample
        {
            float left;
            float right;
        };

        ReferenceTracker tracker;

        // What prepareToPlay derives from the host rate.
        double currentSampleRate = 0.0;
        float levelAttack = 0.0f;
        float levelRelease = 0.0f;
        float envelopeAttack = 0.0f;
        float envelopeRelease = 0.0f;
        int holdLength = 0;

        // The five parameter ramps, the ensemble switch's ramp and the glide.
        ReferenceRamp<float> smoothedInputDb;
        ReferenceRamp<float> smoothedGateDb;
        ReferenceRamp<float> smoothedBrightness;
        ReferenceRamp<float> smoothedMix;
        ReferenceRamp<float> smoothedLevelDb;
        ReferenceRamp<float> smoothedEnsemble;
        ReferenceRamp<double> glideHz;

        // What runs from sample to sample.
        float inputLevel = 0.0f;
        float envelope = 0.0f;
        int holdCounter = 0;
        float trackedHz = 0.0f;
        double voicePhase[numVoices] {};
        double formantWeight[numVoices][numHarmonics] {};

        void prepareToPlay (double sampleRate, const ReferenceParameters& parameters);
        void reset();
        void refreshFormantWeights (double hz) noexcept;
        StereoSample renderVoices (double pitchHz, float envelopeNow, float brightness, float ensembleAmount) noexcept;

        // Renders one block in place. channel1 is null for a one-channel buffer;
        // numInputChannels is the input bus's channel count. When pitchPerSample
        // is not null it receives trackedHz after each sample.
        void processBlock (float* channel0, float* channel1, int numSamples, int numInputChannels,
                           const ReferenceParameters& parameters, float* pitchPerSample);

    private:
        // The working values of one sample, all single precision.
        struct Controls
        {
            float inputGain, gateThreshold, brightness, mixFraction, levelGain, ensembleAmount;
        };

        Controls nextControls() noexcept;
        StereoSample renderSample (float dryL, const Controls& controls) noexcept;
    };
} // namespace brassling::test
