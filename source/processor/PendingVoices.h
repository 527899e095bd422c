#pragma once

#include "BlockOutput.h"
#include "VoiceBankLanes.h"

#include <algorithm>

// Samples whose control values are known and whose voices are yet to be
// rendered: the voice bank runs voiceBankLanes samples at a time, and each
// group is written to the buffer as soon as it is rendered.
class PendingVoices
{
public:
    using FormantWeights = double[BrasslingGuitar::numVoices][BrasslingGuitar::numHarmonics];

    PendingVoices (const BlockOutput& blockOutput, const FormantWeights& weights, double sampleRate) noexcept
        : output (blockOutput), formantWeight (weights), rate (sampleRate)
    {
    }

    void add (const VoiceBankFrame& voices, const OutputSample& sample) noexcept
    {
        // With no drive (the envelope at 0) the wet signal is tanh of a zero,
        // a zero, whatever the voices sum to; and a zero of either sign mixes
        // into exactly the same output. The voices need not be rendered.
        if (sample.drive == 0.0f)
        {
            output.write (sample, BrasslingGuitar::StereoSample { 0.0f, 0.0f });
            return;
        }

        frames[count] = voices;
        samples[count] = sample;

        if (++count == voiceBankLanes)
            renderAll();
    }

    // Renders and writes whatever is pending, with the formant weights as
    // they are now.
    void renderAll() noexcept
    {
        if (count == 0)
            return;

        // Lanes without a sample of their own repeat the last one.
        for (int lane = count; lane < voiceBankLanes; ++lane)
            frames[lane] = frames[count - 1];

        BrasslingGuitar::StereoSample voices[voiceBankLanes];
        renderVoiceFrames (formantWeight, rate, frames, voices);

        for (int i = 0; i < count; ++i)
            output.write (samples[i], voices[i]);

        count = 0;
    }

private:
    const BlockOutput output; // a copy: its three pointers stay in registers
    const FormantWeights& formantWeight;
    const double rate;

    VoiceBankFrame frames[voiceBankLanes];
    OutputSample samples[voiceBankLanes];
    int count = 0;
};
