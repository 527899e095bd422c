#include "processor/BrasslingGuitar.h"
#include "processor/PitchTracker.h"
#include "processor/VoiceBankLanes.h"
#include "processor/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace parameterIds = brassling::parameterIds;

// What the engine costs per second of audio. Every case reports "rtf", the
// real-time factor: seconds of audio rendered per second of CPU time.

namespace
{
    constexpr double fullTurn = 6.283185307179586;

    // A steady guitar-like tone at 220 Hz, well above the gate, so that after
    // the warm-up a note is tracked and sounds for the whole measurement.
    std::vector<float> guitarTone (double sampleRate, double seconds, double hz)
    {
        std::vector<float> tone (static_cast<size_t> (sampleRate * seconds));
        for (size_t n = 0; n < tone.size(); ++n)
        {
            const double turn = fullTurn * hz * static_cast<double> (n) / sampleRate;
            tone[n] = static_cast<float> (0.3 * std::sin (turn) + 0.12 * std::sin (2.0 * turn) + 0.05 * std::sin (3.0 * turn));
        }
        return tone;
    }

    struct BlockCase
    {
        double sampleRate;
        int channels; // 1: mono in and out; 2: stereo in and out
        bool ensemble;
        int blockSize;
        bool sounding = true; // false: digital silence, the cost of an idle instance
    };

    void setParameter (BrasslingGuitar& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void benchmarkProcessBlock (benchmark::State& state, BlockCase blockCase)
    {
        BrasslingGuitar processor;
        juce::AudioProcessor::BusesLayout buses;
        const auto channelSet = blockCase.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        buses.inputBuses.add (channelSet);
        buses.outputBuses.add (channelSet);
        processor.setBusesLayout (buses);

        setParameter (processor, parameterIds::ensemble, blockCase.ensemble ? 1.0f : 0.0f);
        processor.setRateAndBufferSizeDetails (blockCase.sampleRate, blockCase.blockSize);
        processor.prepareToPlay (blockCase.sampleRate, blockCase.blockSize);

        // Two seconds of input, played in a loop.
        const auto tone = blockCase.sounding ? guitarTone (blockCase.sampleRate, 2.0, 220.0)
                                             : std::vector<float> (static_cast<size_t> (blockCase.sampleRate * 2.0), 0.0f);
        const int toneLength = static_cast<int> (tone.size()) / blockCase.blockSize * blockCase.blockSize;
        juce::AudioBuffer<float> buffer (blockCase.channels, blockCase.blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        const auto renderNextBlock = [&] {
            for (int channel = 0; channel < blockCase.channels; ++channel)
                buffer.copyFrom (channel, 0, tone.data() + position, blockCase.blockSize);
            processor.processBlock (buffer, midi);
            position = (position + blockCase.blockSize) % toneLength;
        };

        // Half a second of warm-up: the ring fills and the note starts.
        for (int rendered = 0; rendered < blockCase.sampleRate * 0.5; rendered += blockCase.blockSize)
            renderNextBlock();

        if (blockCase.sounding != (processor.trackedHz.load() > 0.0f))
        {
            state.SkipWithError (blockCase.sounding ? "no note sounds after the warm-up" : "a note sounds in silence");
            return;
        }

        for (auto _ : state)
        {
            renderNextBlock();
            // Through a variable: Google Benchmark 1.9 deprecates DoNotOptimize
            // of a value that is not an lvalue the compiler may keep.
            auto firstSample = buffer.getReadPointer (0)[0];
            benchmark::DoNotOptimize (firstSample);
        }

        if (blockCase.sounding && processor.trackedHz.load() <= 0.0f)
            state.SkipWithError ("the note stopped during the measurement");

        const double audioSeconds = static_cast<double> (state.iterations()) * blockCase.blockSize / blockCase.sampleRate;
        state.counters["rtf"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    }

    // ---- the pitch analysis alone ---------------------------------------------

    struct AnalysisCase
    {
        double sampleRate;
        double hz; // 0: noise, which finds no pitch and so searches every lag
    };

    void benchmarkAnalyse (benchmark::State& state, AnalysisCase analysisCase)
    {
        PitchTracker tracker;
        tracker.prepare (analysisCase.sampleRate);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
        for (int i = 0; i < PitchTracker::ringLength; ++i)
            tracker.ring[i] = analysisCase.hz > 0.0
                                  ? static_cast<float> (0.3 * std::sin (fullTurn * analysisCase.hz * i / tracker.analysisRate))
                                  : noise (random);
        tracker.filled = PitchTracker::ringLength;

        for (auto _ : state)
        {
            // Not DoNotOptimize on the double itself: this version of the
            // library lets the compiler hand it back a stale register.
            tracker.analyse();
            benchmark::ClobberMemory();
        }

        // One analysis runs every 64 decimated samples.
        const double audioSecondsPerAnalysis = 64.0 * tracker.decimation / analysisCase.sampleRate;
        state.counters["rtf"] = benchmark::Counter (static_cast<double> (state.iterations()) * audioSecondsPerAnalysis,
                                                    benchmark::Counter::kIsRate);
        state.counters["hz"] = tracker.detectedHz;
    }

    // ---- the voice bank alone --------------------------------------------------

    // The voice bank as the renderer runs it, four samples a call, at full
    // envelope with the ensemble on and the pitch gliding a little all the
    // time, as it does while a note is tracked.
    void benchmarkVoiceBank (benchmark::State& state, double sampleRate)
    {
        BrasslingGuitar processor;
        processor.prepareToPlay (sampleRate, 512);
        juce::ScopedNoDenormals noDenormals;

        VoiceBankFrame frames[voiceBankLanes];
        BrasslingGuitar::StereoSample out[voiceBankLanes];
        double phase[BrasslingGuitar::numVoices] = { 0.0, 0.23, 0.57 };
        double pitchHz = 220.0;

        for (auto _ : state)
        {
            for (auto& frame : frames)
            {
                pitchHz += 1e-6;
                frame = { pitchHz, 0.9f, 0.65f, 1.0f, { phase[0], phase[1], phase[2] } };
                advanceVoicePhases (phase, pitchHz, sampleRate);
            }

            renderVoiceFrames (processor.formantWeight, sampleRate, frames, out);
            benchmark::ClobberMemory();
        }

        const double audioSeconds = static_cast<double> (state.iterations()) * voiceBankLanes / sampleRate;
        state.counters["rtf"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    }

    std::string rateName (double sampleRate)
    {
        return std::to_string (static_cast<int> (sampleRate)) + "Hz";
    }

    int registerAll()
    {
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int channels : { 1, 2 })
                for (const bool ensemble : { false, true })
                    for (const int blockSize : { 64, 512 })
                    {
                        const auto name = "processBlock/" + rateName (rate) + (channels == 1 ? "/mono" : "/stereo")
                                          + (ensemble ? "/ensemble_on" : "/ensemble_off") + "/block" + std::to_string (blockSize);
                        benchmark::RegisterBenchmark (name.c_str(), benchmarkProcessBlock, BlockCase { rate, channels, ensemble, blockSize })
                            ->Unit (benchmark::kMicrosecond);
                    }

        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const double hz : { 82.41, 220.0, 880.0, 0.0 })
            {
                const auto name = "analyse/" + rateName (rate) + "/" + (hz > 0.0 ? std::to_string (static_cast<int> (hz)) + "Hz_sine" : std::string ("noise"));
                benchmark::RegisterBenchmark (name.c_str(), benchmarkAnalyse, AnalysisCase { rate, hz })
                    ->Unit (benchmark::kMicrosecond);
            }

        benchmark::RegisterBenchmark ("processBlock/48000Hz/stereo/ensemble_on/block512/silence", benchmarkProcessBlock,
                                      BlockCase { 48000.0, 2, true, 512, false })
            ->Unit (benchmark::kMicrosecond);

        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            benchmark::RegisterBenchmark (("voiceBank/" + rateName (rate)).c_str(), benchmarkVoiceBank, rate)
                ->Unit (benchmark::kNanosecond);

        return 0;
    }

    const int registered = registerAll();
}
