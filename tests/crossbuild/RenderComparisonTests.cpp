// A cross build's renderer against the x86-64 Linux one: the bundled guitar
// clip rendered with the same settings on both. The dry path is the same to
// the bit; the brass may differ in the last bit where the two platforms'
// maths libraries round exp, sin, cos and tanh differently.

#include "ChildProgram.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One line of the case list. The first word becomes the name, which also names the two WAV
    // files compared, the second the tolerance, and the rest go to the renderer in order. A line
    // "soft 1e-6 --a 3" would give the name soft, the tolerance 1e-6 and the settings --a and 3.
    struct RenderCase
    {
        juce::String name;
        juce::String tolerance; // "exact", or the largest difference allowed
        juce::StringArray settings;
    };

    // A list that can't be read comes back as empty text and so as no cases, which the test
    // refuses before it renders.
    std::vector<RenderCase> readCases()
    {
        std::vector<RenderCase> cases;
        juce::StringArray lines;
        lines.addLines (juce::File (BRASSLING_RENDER_CASES).loadFileAsString());

        for (const auto& line : lines)
        {
            // The # counts only in the first column, because the line is tested untrimmed.
            if (line.trim().isEmpty() || line.startsWith ("#"))
                continue;

            // No quote characters are given, so a setting can't contain a space. Runs of spaces
            // leave empty words, which are dropped to keep the name and tolerance at 0 and 1.
            auto words = juce::StringArray::fromTokens (line, " ", "");
            words.removeEmptyStrings();
            // Copied out before the removal below shifts the settings to the front.
            RenderCase c { words[0], words[1], {} };
            words.removeRange (0, 2);
            c.settings = words;
            cases.push_back (c);
        }

        return cases;
    }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the stream, and the true has the stream deleted if opening fails.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    // The log is filled on success as well as failure, so the caller can print it with a failed
    // assertion.
    bool renderHere (const RenderCase& c, const juce::File& output, juce::String& log)
    {
        juce::StringArray command { BRASSLING_RENDER_PATH, "--plugin", BRASSLING_VST3_PATH, "--bits", "32" };
        command.addArray (c.settings);
        command.add (BRASSLING_TESTDATA_DIR "/fluidr3_nylon_scale_G.wav");
        command.add (output.getFullPathName());

        const auto result = brassling::test::runProgram (command);
        log = result.output;
        return result.exitCode == 0;
    }
}

TEST (RenderComparison, TheCrossBuildRendersTheGuitarClipAsX86LinuxDoes)
{
    const juce::File references (BRASSLING_LINUX_RENDERS);
    const auto cases = readCases();
    // Without this an empty list would pass with nothing compared.
    ASSERT_FALSE (cases.empty());

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brassling-render-comparison", "", false);
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());

        const auto linuxFile = references.getChildFile (c.name + ".wav");
        ASSERT_TRUE (linuxFile.existsAsFile()) << "no x86-64 Linux render " << linuxFile.getFullPathName()
                                               << " (scripts/render-references.sh makes them)";

        const auto crossFile = folder.getChildFile (c.name + ".wav");
        juce::String log;
        ASSERT_TRUE (renderHere (c, crossFile, log)) << log;

        auto linuxRender = openWav (linuxFile);
        auto crossRender = openWav (crossFile);
        ASSERT_NE (linuxRender, nullptr);
        ASSERT_NE (crossRender, nullptr);
        // Stored floats are needed on both sides, since the check below counts single-bit
        // differences.
        ASSERT_TRUE (linuxRender->usesFloatingPointData && crossRender->usesFloatingPointData);
        ASSERT_EQ (crossRender->numChannels, linuxRender->numChannels);
        // One length and one channel count size both buffers and bound the loop.
        ASSERT_EQ (crossRender->lengthInSamples, linuxRender->lengthInSamples);
        ASSERT_EQ (crossRender->sampleRate, linuxRender->sampleRate);

        const auto channels = static_cast<int> (linuxRender->numChannels);
        const auto length = static_cast<int> (linuxRender->lengthInSamples);
        juce::AudioBuffer<float> a (channels, length), b (channels, length);
        ASSERT_TRUE (linuxRender->read (&a, 0, length, 0, true, true));
        ASSERT_TRUE (crossRender->read (&b, 0, length, 0, true, true));

        double largest = 0.0;
        int differingSamples = 0;
        float peak = 0.0f;

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const auto x = a.getSample (channel, i), y = b.getSample (channel, i);
                // Comparing bytes counts 0.0 against -0.0 as differing, although their difference
                // is zero.
                differingSamples += std::memcmp (&x, &y, sizeof (float)) != 0 ? 1 : 0;
                // Subtracting as doubles keeps the difference from being rounded to float.
                largest = std::max (largest, std::abs (static_cast<double> (x) - static_cast<double> (y)));
                peak = std::max (peak, std::abs (x));
            }

        std::cout << c.name << ": " << length << " samples x " << channels << ", peak " << peak
                  << ", samples differing " << differingSamples << ", largest difference " << largest << std::endl;

        EXPECT_GT (peak, 0.01f) << "the render is silent; the comparison would prove nothing";

        // An exact case goes by the bit count, not by the largest difference. Any other tolerance
        // is read as a number, and a difference equal to it still passes.
        if (c.tolerance == "exact")
            EXPECT_EQ (differingSamples, 0) << "largest difference " << largest;
        else
            EXPECT_LE (largest, c.tolerance.getDoubleValue());
    }

    // A failed ASSERT leaves the test before this point, so the renders made so far stay on disk.
    folder.deleteRecursively();
}
