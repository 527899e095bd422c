#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The straightforward reference model of the sound engine, kept for the tests
// only. It is the engine in its plainest form: sample by sample, lag by lag,
// harmonic by harmonic, with no shortcut of any kind. The plug-in's own
// engine is free to be laid out for speed, but it must produce exactly these
// output bits, this pitch on every sample and this state at every block end.
//
// The reference holds the same fields under the same names as the plug-in's
// engine. Parameters arrive as plain values instead of the parameter tree's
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
    static constexpr int ringLength = 512;
    static constexpr int windowLength = 256;
    static constexpr int differenceLength = 256;

    float ring[ringLength] {};
    float frame[ringLength] {};
    double difference[differenceLength] {};
    std::uint64_t writePos = 0;
    int filled = 0;
    int decimationCount = 0;
    int hopCount = 0;

    int decimation = 4;
    int minLag = 8;
    int maxLag = 185;
    double analysisRate = 12000.0;
    double detectedHz = 0.0;

    float preFilterCoeff = 0.0f;
    float preFilterState1 = 0.0f;
    float preFilterState2 = 0.0f;

    void prepare (double sampleRate) noexcept;
    void clear() noexcept;
    void analyse() noexcept;
};

struct ReferenceEngine
{
    static constexpr int numVoices = 3;
    static constexpr int numHarmonics = 24;
    static constexpr double ensembleDetune[numVoices] = { 1.0, 0.996, 1.0045 };

    struct StereoSample
    {
        float left;
        float right;
    };

    ReferenceTracker tracker;

    float trackedHz = 0.0f;

    juce::SmoothedValue<float> smoothedInputDb;
    juce::SmoothedValue<float> smoothedGateDb;
    juce::SmoothedValue<float> smoothedBrightness;
    juce::SmoothedValue<float> smoothedMix;
    juce::SmoothedValue<float> smoothedLevelDb;
    juce::SmoothedValue<float> smoothedEnsemble;
    juce::SmoothedValue<double> glideHz;

    double voicePhase[numVoices] {};
    double formantWeight[numVoices][numHarmonics] {};

    double currentSampleRate = 44100.0;

    float levelAttack = 0.0f;
    float levelRelease = 0.0f;
    float envelopeAttack = 0.0f;
    float envelopeRelease = 0.0f;
    float inputLevel = 0.0f;
    float envelope = 0.0f;
    int holdCounter = 0;
    int holdLength = 0;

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
    void pushDecimatedSample (float gateThreshold) noexcept;
    void acceptPitch (double hz) noexcept;
};
