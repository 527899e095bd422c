// Each factory preset auditioned on the bundled guitar clip, through the
// built module loaded from its VST3 preset file as a host loads it: what the
// preset promises, in numbers. Each test prints its figures.

#include "PresetRendering.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <numeric>

using namespace brassling::test;

namespace
{
    // Must match the rate the clip is rendered at in renderClip, because above3kHz designs its
    // filter from it. If the renders ran at 96 kHz, the same coefficients would cut at 6 kHz.
    constexpr double sampleRate = 48000.0;

    // Sums the squares in double. The 0.0 start value sets the accumulator's type, and a float one
    // would lose small squares as the sum grows.
    double energy (const std::vector<float>& samples)
    {
        return std::accumulate (samples.begin(), samples.end(), 0.0, [] (double sum, float s) { return sum + static_cast<double> (s) * s; });
    }

    // Ten times the log of the mean square, so a full-scale square wave reads 0 dB. The 1e-30
    // makes silence read -300 dB rather than minus infinity. The samples must not be empty, as the
    // mean divides by their count.
    double rmsDb (const std::vector<float>& samples)
    {
        return 10.0 * std::log10 (energy (samples) / static_cast<double> (samples.size()) + 1e-30);
    }

    // Side energy over mid energy: 0 for a centred sound.
    double width (const StereoRender& render)
    {
        // The usual factor of a half in mid and side is left out because it cancels in the ratio.
        // With l = 1 and r = 0.5, side is 0.25 and mid 2.25, giving about 0.11.
        double side = 0.0, mid = 0.0;

        for (size_t i = 0; i < render.left.size(); ++i)
        {
            const auto l = static_cast<double> (render.left[i]), r = static_cast<double> (render.right[i]);
            side += (l - r) * (l - r);
            mid += (l + r) * (l + r);
        }

        return side / mid;
    }

    // The part of a signal above 3 kHz (an eighth-order high-pass: four
    // second-order sections).
    std::vector<float> above3kHz (const std::vector<float>& samples)
    {
        auto high = samples;

        // Each pass filters the previous one's output with a fresh filter, so no section starts
        // with another's history. A section is 3 dB down at 3 kHz, which puts the chain about 12
        // dB down there.
        for (int section = 0; section < 4; ++section)
        {
            juce::IIRFilter filter;
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 3000.0));
            filter.processSamples (high.data(), static_cast<int> (high.size()));
        }

        return high;
    }

    // Peak over RMS in dB: saturation flattens the waveform and lowers it.
    double crestFactorDb (const std::vector<float>& samples)
    {
        const auto peak = std::accumulate (samples.begin(), samples.end(), 0.0f, [] (float m, float s) { return std::max (m, std::abs (s)); });
        // A sine of peak 1 gives 0 - (-3) = 3 dB and a square wave gives 0 dB. The peak has no
        // floor, so silence yields minus infinity.
        return 20.0 * std::log10 (static_cast<double> (peak)) - rmsDb (samples);
    }

    // Works on a copy, so the clip shared by the whole suite keeps its level.
    std::vector<float> scaled (const std::vector<float>& samples, float gain)
    {
        auto copy = samples;

        for (auto& s : copy)
            s *= gain;

        return copy;
    }

    // Rendering is the slow part, so the suite renders each preset once and the tests share the
    // results. They must only read them, or the outcome would depend on test order.
    class PresetAudition : public ::testing::Test
    {
    protected:
        // GoogleTest calls this once, before the suite's first test. If the clip can't be read,
        // the assertion returns early and leaves the map empty.
        static void SetUpTestSuite()
        {
            const auto read = readClip (nylonScaleWav());
            ASSERT_EQ (read.error, "");
            clip = read.firstChannel;

            for (const auto& preset : brassling::factoryPresets::all)
                renders[preset.name] = renderPreset (preset.name, clip);
        }

        // An unknown name throws from at(), where operator[] would quietly add an empty render and
        // the figures would be meaningless.
        static const StereoRender& render (const char* name) { return renders.at (name); }

        // Prints the figure and also records it as a test property. The property has six decimals,
        // so a width of 1e-7 is recorded as 0.000000 while the console shows 1e-07.
        static void report (const std::string& figure, double value)
        {
            std::cout << "[ figure   ] " << figure << " = " << value << std::endl;
            ::testing::Test::RecordProperty (figure, std::to_string (value));
        }

        inline static std::vector<float> clip;
        inline static std::map<std::string, StereoRender> renders;
    };
} // namespace

TEST_F (PresetAudition, EveryPresetPlaysTheClipAsBrassOfSensibleLevel)
{
    for (const auto& preset : brassling::factoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        const auto level = rmsDb (render (preset.name).left);
        report (std::string (preset.name) + " RMS dBFS", level);
        EXPECT_GT (level, -40.0);
        EXPECT_LT (level, -3.0);
    }
}

TEST_F (PresetAudition, TheSectionIsWiderThanTheSoloWhichIsCentred)
{
    const auto solo = width (render ("Solo Trumpet"));
    const auto section = width (render ("Brass Section"));
    report ("Solo Trumpet side/mid energy", solo);
    report ("Brass Section side/mid energy", section);

    // A small limit rather than zero leaves room for rounding differences between the channels:
    // 1e-6 puts the side 60 dB below the mid. The section's 0.01 is 20 dB below.
    EXPECT_LT (solo, 1e-6);
    EXPECT_GT (section, 0.01);
}

TEST_F (PresetAudition, TheMutedHornHasLessEnergyAbove3kHzThanTheSolo)
{
    const auto& solo = render ("Solo Trumpet").left;
    const auto& muted = render ("Muted Horn").left;
    // Any overall gain cancels in this ratio, so it measures tone alone. The dB difference further
    // down still includes loudness.
    const auto soloShare = energy (above3kHz (solo)) / energy (solo);
    const auto mutedShare = energy (above3kHz (muted)) / energy (muted);
    const auto lessAbove3kHz = rmsDb (above3kHz (solo)) - rmsDb (above3kHz (muted));
    report ("Solo Trumpet share of energy above 3 kHz", soloShare);
    report ("Muted Horn share of energy above 3 kHz", mutedShare);
    report ("Muted Horn below Solo Trumpet above 3 kHz dB", lessAbove3kHz);

    // Darker, not only softer: a smaller share of its own energy up there.
    EXPECT_LT (mutedShare, soloShare / 2.0);
    EXPECT_GT (lessAbove3kHz, 6.0);
}

TEST_F (PresetAudition, TheBlendKeepsTheDryGuitarAtHalfLevel)
{
    // The blend's output less half of the same preset's brass alone leaves
    // the dry guitar at the level the blend keeps it.
    const auto& blend = render ("Guitar and Horn").left;
    // A separate instance renders the brass alone, so the subtraction below relies on both runs
    // producing the same brass, sample for sample.
    const auto brassAlone = renderPreset ("Guitar and Horn", clip, "mix", 100.0f).left;
    ASSERT_EQ (brassAlone.size(), blend.size());

    // Least-squares fit of the clip to what remains after the brass is removed: the sum of
    // remainder times clip, over the clip's energy. For a clip of {1, 2} and a remainder of {0.5,
    // 1}, that is 2.5 / 5 = 0.5.
    double projection = 0.0, residual = 0.0;

    for (size_t i = 0; i < clip.size(); ++i)
        projection += (static_cast<double> (blend[i]) - 0.5 * brassAlone[i]) * clip[i];

    const auto dryGain = projection / energy (clip);

    for (size_t i = 0; i < clip.size(); ++i)
    {
        // What neither the brass nor the scaled clip explains. The gain alone could come out right
        // with unrelated sound on top, so this is bounded too, at 40 dB below the clip.
        const auto rest = static_cast<double> (blend[i]) - 0.5 * brassAlone[i] - dryGain * clip[i];
        residual += rest * rest;
    }

    report ("Guitar and Horn dry gain", dryGain);
    report ("Guitar and Horn residual / dry energy", residual / energy (clip));
    EXPECT_NEAR (dryGain, 0.5, 0.005);
    EXPECT_LT (residual / energy (clip), 1e-4);
}

TEST_F (PresetAudition, TheDrivenHornLeansOnTheSaturation)
{
    const auto solo = crestFactorDb (render ("Solo Trumpet").left);
    const auto driven = crestFactorDb (render ("Driven Horn").left);
    const auto louder = rmsDb (render ("Driven Horn").left) - rmsDb (render ("Solo Trumpet").left);
    report ("Solo Trumpet crest factor dB", solo);
    report ("Driven Horn crest factor dB", driven);
    report ("Driven Horn minus Solo Trumpet RMS dB", louder);

    EXPECT_LT (driven, solo - 2.0);
    // Twelve decibels more into the saturation come out as clearly less.
    EXPECT_GT (louder, 1.0);
    // A linear path would pass on the full 12 dB. The ceiling of 10 demands that at least 2 dB be
    // lost to saturation.
    EXPECT_LT (louder, 12.0 - 2.0);
}

TEST_F (PresetAudition, QuietPickupsPlayAQuietGuitarAsFullAsTheSoloPlaysALoudOne)
{
    // A pickup 18 dB weaker than the clip's.
    const auto quiet = scaled (clip, std::pow (10.0f, -18.0f / 20.0f));
    // The quiet clip needs its own renders, since the stored ones were made at full level.
    const auto quietThroughSolo = rmsDb (renderPreset ("Solo Trumpet", quiet).left);
    const auto quietThroughQuietPickups = rmsDb (renderPreset ("Quiet Pickups", quiet).left);
    const auto loudThroughSolo = rmsDb (render ("Solo Trumpet").left);
    report ("quiet clip through Solo Trumpet RMS dBFS", quietThroughSolo);
    report ("quiet clip through Quiet Pickups RMS dBFS", quietThroughQuietPickups);
    report ("clip through Solo Trumpet RMS dBFS", loudThroughSolo);

    // If the loud clip through the solo read -20 dB, Quiet Pickups would have to land between
    // -21.5 and -18.5, and the quiet clip through the solo below -26. The second bound shows that
    // the preset makes up the level, not the solo's own compression.
    EXPECT_NEAR (quietThroughQuietPickups, loudThroughSolo, 1.5);
    EXPECT_LT (quietThroughSolo, loudThroughSolo - 6.0);
}
