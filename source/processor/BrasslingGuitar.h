#pragma once

#include "Nonblocking.h"
#include "PitchTracker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The processor a host talks to. It owns the parameter tree and, as plain
// fields, the whole sound engine: the pitch tracker, the input level follower
// with its gate and hold, the pitch glide, the note envelope and the additive
// brass voice bank.
class BrasslingGuitar : public juce::AudioProcessor
{
public:
    BrasslingGuitar();
    ~BrasslingGuitar() override;

    const juce::String getName() const override;

    // BRASSLING_NONBLOCKING: the audio path, and preparing the engine and
    // resetting it, which hosts may do from their audio thread. prepareToPlay
    // does nothing but prepare the engine.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) BRASSLING_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() BRASSLING_NONBLOCKING override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The three voices' pitch multipliers: centre, a little flat, a little sharp.
    static constexpr double ensembleDetune[3] = { 1.0, 0.996, 1.0045 };

    // Recomputes every voice's formant weights for a pitch in Hz.
    void refreshFormantWeights (double hz) noexcept;

    struct StereoSample
    {
        float left;
        float right;
    };

    // Advances the three voices by one sample and returns their panned sums,
    // before drive and saturation. The one-sample entry point, for tests and
    // benchmarks: the renderer does not use it, it renders several samples at
    // a time through renderVoiceFrames (VoiceBankLanes.h).
    StereoSample renderVoices (double pitchHz, float envelopeNow, float brightness, float ensembleAmount) noexcept BRASSLING_NONBLOCKING;

    juce::AudioProcessorValueTreeState parameters;

    // ---- sound engine ------------------------------------------------------
    PitchTracker tracker;

    std::atomic<float>* inputParam = nullptr;
    std::atomic<float>* gateParam = nullptr;
    std::atomic<float>* brightnessParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* levelParam = nullptr;
    std::atomic<float>* ensembleParam = nullptr;

    // The pitch being sounded, 0 when no note is on; read by the editor.
    std::atomic<float> trackedHz { 0.0f };

    juce::SmoothedValue<float> smoothedInputDb;
    juce::SmoothedValue<float> smoothedGateDb;
    juce::SmoothedValue<float> smoothedBrightness;
    juce::SmoothedValue<float> smoothedMix;
    juce::SmoothedValue<float> smoothedLevelDb;
    juce::SmoothedValue<float> smoothedEnsemble;
    juce::SmoothedValue<double> glideHz;

    static constexpr int numVoices = 3;
    static constexpr int numHarmonics = 24;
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

private:
    // Derives every rate-dependent constant for a sample rate, then resets
    // (EnginePreparation.cpp).
    void prepareEngine (double sampleRate) noexcept BRASSLING_NONBLOCKING;

    // The renderer's steps (BlockRenderer.cpp).
    // The six parameter values become their smoothers' targets, once a block.
    void retargetParameterSmoothers() noexcept;
    // The input level follower, one sample on.
    void followInputLevel (float analysed) noexcept;
    // What an accepted pitch estimate does: jump or glide, formants, hold.
    void acceptPitch (double hz) noexcept;
    // The hold, the note decision and the note envelope, one sample on;
    // whether the note is on.
    bool advanceNote (float gateThreshold) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasslingGuitar)
};
