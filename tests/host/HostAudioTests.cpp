// Audio through the hosted instance. The engine is tested on its own; here
// the point is that a host's blocks reach it and come back sound.

#include "AudioChecks.h"
#include "HostedPlugin.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace parameterIds = brassling::parameterIds;

namespace
{
    // The phase step in Sine and the block counts in the tests follow from these two: one block
    // lasts 512 / 48000 s, about 10.7 ms.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // A steady guitar-like tone: 220 Hz at half scale, phase carried on.
    struct Sine
    {
        void fill (juce::AudioBuffer<float>& buffer, int numInputChannels)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = static_cast<float> (0.5 * std::sin (phase));
                // A 512-sample block holds about 2.35 cycles of 220 Hz and so ends mid-cycle;
                // starting each block again at phase 0 would put a jump at every block edge.
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, channel < numInputChannels ? sample : 0.0f);
            }
        }

        double phase = 0.0;
    };

    using brassling::test::allFinite;
}

class HostAudioTest : public HostedPluginTest
{
protected:
    void prepare (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        // The layout has to be settled before prepareToPlay, which sets the plug-in up for the
        // channels then in force.
        ASSERT_TRUE (plugin().setBusesLayout (layoutOf (in, out)));
        plugin().prepareToPlay (sampleRate, blockSize);
    }

    // Runs `blocks` blocks of the sine; checks each against `expect`.
    template <typename Check>
    void play (int blocks, Check&& expect)
    {
        const int inputs = plugin().getTotalNumInputChannels();
        // processBlock works in place, so the buffer must fit the wider side: mono in with stereo
        // out needs two channels, and Sine fills the second with zeros.
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, plugin().getTotalNumOutputChannels()), blockSize);
        juce::AudioBuffer<float> input (buffer.getNumChannels(), blockSize);
        juce::MidiBuffer midi;
        Sine sine;

        for (int block = 0; block < blocks; ++block)
        {
            sine.fill (input, inputs);
            // The plug-in overwrites `buffer`, so `input` stays behind as the reference that
            // `expect` compares with.
            buffer.makeCopyOf (input);
            plugin().processBlock (buffer, midi);
            expect (block, input, buffer);
        }
    }
};

TEST_F (HostAudioTest, ASustainedToneComesOutFiniteAndSounding)
{
    prepare (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    float lastSecondPeak = 0.0f;
    // 2 * 48000 / 512 is 187.5, cut to 187 blocks. The peak counts from block 93 on, the last 94
    // blocks or just over a second, so a sound at the onset alone does not pass.
    const int blocks = static_cast<int> (2.0 * sampleRate) / blockSize;

    play (blocks, [&] (int block, const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>& out) {
        // A failed assertion leaves this callback only; the blocks after it are still played and
        // checked.
        ASSERT_TRUE (allFinite (out)) << "block " << block;

        if (block >= blocks / 2)
            lastSecondPeak = juce::jmax (lastSecondPeak, out.getMagnitude (0, blockSize));
    });

    // At mix 100 all of this is the brass voice answering the tone.
    EXPECT_GT (lastSecondPeak, 0.01f);
}

TEST_F (HostAudioTest, AtMixZeroTheOutputIsTheInputFromTheFirstSample)
{
    // Set before activation, as a host restoring a project does.
    parameter (parameterIds::mix).setValue (0.0f);
    prepare (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());

    play (40, [] (int block, const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out) {
        // Exact equality at the same index over 40 blocks, about 0.43 s: a delay of one sample or
        // a gain ramp at the start would fail it.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out.getSample (channel, i), in.getSample (channel, i))
                    << "block " << block << " channel " << channel << " sample " << i;
    });
}

TEST_F (HostAudioTest, BypassedMonoToStereoPassesTheGuitarLeftAndSilenceRight)
{
    plugin().getBypassParameter()->setValue (1.0f);
    prepare (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());

    play (8, [] (int block, const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out) {
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << "block " << block << " sample " << i;
            ASSERT_EQ (out.getSample (1, i), 0.0f) << "block " << block << " sample " << i;
        }
    });
}
