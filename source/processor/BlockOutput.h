#pragma once

#include "BrasslingGuitar.h"

#include <cmath>

// What the write-back of one sample needs, besides the voices' sums.
struct OutputSample
{
    int index;
    float dryL;
    float dryR;
    float drive;
    float mixFraction;
};

// The host's buffer as the renderer sees it: the dry samples of channel 0 and
// of the right dry source (channel 1 when the input has two channels, else
// channel 0), and the saturated wet signal blended into them, in place.
class BlockOutput
{
public:
    BlockOutput (juce::AudioBuffer<float>& buffer, int totalNumInputChannels) noexcept
        : channel0 (buffer.getWritePointer (0)),
          channel1 (buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr),
          rightDry ((totalNumInputChannels > 1 && channel1 != nullptr) ? channel1 : channel0)
    {
    }

    float dryLeft (int index) const noexcept { return channel0[index]; }
    float dryRight (int index) const noexcept { return rightDry[index]; }

    // A mono output takes the mean of the two saturated sums.
    void write (const OutputSample& sample, BrasslingGuitar::StereoSample voices) const noexcept
    {
        const float wetL = sample.drive == 0.0f ? 0.0f : std::tanh (sample.drive * voices.left);
        const float wetR = sample.drive == 0.0f ? 0.0f : std::tanh (sample.drive * voices.right);

        if (channel1 == nullptr)
        {
            channel0[sample.index] = blend ((wetL + wetR) * 0.5f, sample.dryL, sample.mixFraction);
        }
        else
        {
            channel0[sample.index] = blend (wetL, sample.dryL, sample.mixFraction);
            channel1[sample.index] = blend (wetR, sample.dryR, sample.mixFraction);
        }
    }

private:
    // A dry sample that is not finite is the host's own and passes untouched:
    // the blend would turn an infinity into NaN even at mix 0.
    static float blend (float wet, float dry, float mixFraction) noexcept
    {
        return std::isfinite (dry) ? (wet - dry) * mixFraction + dry : dry;
    }

    float* const channel0;
    float* const channel1;
    const float* const rightDry;
};
