#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <limits>

using brassling::test::Lv2Host;

// The LV2 binary run as an LV2 host runs it: the same engine, the host's
// bypass switch, a setting moved through its control port, the sounded pitch
// on its output port, and values no host should send.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr int seconds = 1;

    // A held G3 on the first channel, a quieter copy on the second.
    struct GuitarSignal
    {
        std::array<std::vector<float>, Lv2Host::numChannels> channels;

        GuitarSignal()
        {
            const auto length = static_cast<size_t> (sampleRate * seconds);

            for (auto& channel : channels)
                channel.resize (length);

            for (size_t i = 0; i < length; ++i)
            {
                const auto phase = 2.0 * M_PI * 196.0 * static_cast<double> (i) / sampleRate;
                channels[0][i] = static_cast<float> (0.3 * std::sin (phase) + 0.1 * std::sin (2.0 * phase));
                channels[1][i] = 0.5f * channels[0][i];
            }
        }

        size_t size() const { return channels[0].size(); }
    };

    class Lv2Run : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (host.error().empty()) << host.error();
            for (auto& channel : output)
                channel.resize (input.size());
        }

        void runWholeSignal()
        {
            for (size_t start = 0; start < input.size(); start += blockSize)
            {
                const auto count = static_cast<uint32_t> (std::min<size_t> (blockSize, input.size() - start));
                const float* in[] = { input.channels[0].data() + start, input.channels[1].data() + start };
                float* out[] = { output[0].data() + start, output[1].data() + start };
                host.run (in, out, count);
            }
        }

        // The largest difference between output and input over the second half,
        // after every ramp and the note's attack have settled.
        float largestDifferenceInSecondHalf() const
        {
            float largest = 0.0f;

            for (size_t channel = 0; channel < output.size(); ++channel)
                for (size_t i = input.size() / 2; i < input.size(); ++i)
                    largest = std::max (largest, std::abs (output[channel][i] - input.channels[channel][i]));

            return largest;
        }

        Lv2Host host { BRASSLING_LV2_BUNDLE, BRASSLING_LV2_URI, sampleRate, blockSize };
        GuitarSignal input;
        std::array<std::vector<float>, Lv2Host::numChannels> output;
    };
} // namespace

TEST_F (Lv2Run, TurnsAHeldNoteIntoBrass)
{
    runWholeSignal();

    for (const auto& channel : output)
        for (const auto sample : channel)
            ASSERT_TRUE (std::isfinite (sample));

    EXPECT_EQ (host.reportedLatency(), 0.0f);

    // At the default mix the output is the brass alone, not the guitar.
    double energy = 0.0;

    for (size_t i = input.size() / 2; i < input.size(); ++i)
        energy += static_cast<double> (output[0][i]) * output[0][i];

    EXPECT_GT (std::sqrt (energy / static_cast<double> (input.size() / 2)), 0.01) << "no brass";
    EXPECT_GT (largestDifferenceInSecondHalf(), 0.05f);
}

TEST_F (Lv2Run, TheHostsBypassPassesTheGuitarThroughUntouched)
{
    host.setEnabled (false);
    runWholeSignal();

    for (size_t channel = 0; channel < output.size(); ++channel)
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[channel][i], input.channels[channel][i]) << "channel " << channel << ", sample " << i;
}

TEST_F (Lv2Run, MixSetToZeroOnItsPortGivesTheDryGuitar)
{
    host.setPort ("mix", 0.0f);
    runWholeSignal();

    EXPECT_LE (largestDifferenceInSecondHalf(), 1.0e-6f);
}

TEST_F (Lv2Run, ThePitchPortShowsTheSoundedNoteAndZeroInSilence)
{
    runWholeSignal();
    EXPECT_NEAR (host.reportedPitch(), 196.0f, 2.0f);
    EXPECT_TRUE (host.eventOutputIsAnEmptySequence());

    // Silence: the note's release and hold run out well within a second.
    std::fill (input.channels[0].begin(), input.channels[0].end(), 0.0f);
    std::fill (input.channels[1].begin(), input.channels[1].end(), 0.0f);
    runWholeSignal();
    EXPECT_EQ (host.reportedPitch(), 0.0f);
}

// A port holding what no host should send: not a number leaves the setting
// as it was, infinities go to the ends of the range, and the output stays
// finite either way.
TEST_F (Lv2Run, PortValuesThatAreNotNumbersOrInfiniteAreSurvived)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    for (const auto* symbol : Lv2Host::settingSymbols)
    {
        SCOPED_TRACE (symbol);

        for (const auto value : { notANumber, infinity, -infinity })
        {
            host.setPort (symbol, value);
            runWholeSignal();

            for (const auto& channel : output)
                for (const auto sample : channel)
                    ASSERT_TRUE (std::isfinite (sample));
        }

        host.setPort (symbol, notANumber);
    }

    // Mix at 0 after all that is still the dry guitar: the setting moves again.
    host.setPort ("mix", 0.0f);
    runWholeSignal();
    EXPECT_LE (largestDifferenceInSecondHalf(), 1.0e-6f);
}
