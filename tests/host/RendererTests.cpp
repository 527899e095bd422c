// The command-line renderer, run as a separate process the way a user or a
// script runs it: bad input gives one error line, a non-zero exit and no
// file; a good input gives a file of the input's rate and channels.

#include "ChildProgram.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace
{
    brassling::test::ProgramResult runRenderer (const juce::StringArray& arguments)
    {
        juce::StringArray command { BRASSLING_RENDER_PATH };

        // The module this build made, named: with no --plugin the renderer
        // uses the one installed where hosts look, which may be another.
        if (! arguments.contains ("--plugin"))
            command.addArray ({ "--plugin", BRASSLING_VST3_PATH });

        // The caller's arguments go last and in their own order, which the preset test relies on
        // when it puts --set before or after --preset.
        command.addArray (arguments);
        return brassling::test::runProgram (command);
    }

    // A plucked-string stand-in: a decaying 196 Hz tone, the same on every
    // channel, written with JUCE's own writers.
    void writeTone (const juce::File& file, int numChannels, double sampleRate, double seconds, int bits)
    {
        // The cast drops any fraction of a sample. The lengths the tests expect come from here:
        // 0.5 s at 48000 is 24000 samples, 0.3 s at 44100 is 13230.
        const auto length = static_cast<int> (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (numChannels, length);

        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            // The envelope starts at 0.6 and falls by exp(-2t), to about 0.22 after half a second,
            // so the tone stays below full scale and still sounds where the file ends.
            const auto sample = static_cast<float> (0.6 * std::exp (-2.0 * t) * std::sin (juce::MathConstants<double>::twoPi * 196.0 * t));

            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample (channel, i, sample);
        }

        juce::WavAudioFormat wav;
        // release() hands the output stream over to the writer. The writer's destructor completes
        // and closes the file, so it is ready for another process once this function has returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, length));
    }

    std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
    {
        // The manager is needed only to pick a format; the reader owns its stream and outlives it.
        // A file that no registered format can read gives a null pointer, which callers check
        // before use.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    // Every file in a folder, hidden ones included, with its contents: a failed render must leave this exactly as it was.
    std::map<juce::String, juce::MemoryBlock> snapshotOf (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;

        // The search is recursive and takes folders as well as files, so a stray folder or a file
        // left inside "sub" shows up too.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            juce::MemoryBlock contents;

            // A folder has no contents to load; it is entered with an empty block, so its presence
            // still counts in a comparison.
            if (! entry.isDirectory())
                entry.getFile().loadFileAsData (contents);

            // Keys are paths relative to the folder, and the map keeps them sorted, so two
            // snapshots compare equal whatever order the directory was listed in.
            files[entry.getFile().getRelativePathFrom (folder)] = contents;
        }

        return files;
    }
}

// Gives each case a folder of its own with the same six entries: a good input, a file with too
// many channels, an existing output, a text file, a subfolder and a link to the good input. Tests
// name files through file() in C++ and through "{dir}" in renderer arguments; both lead to this
// folder.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: CTest runs the cases of this fixture as parallel
        // processes, and a name another case could also pick would let one
        // case's tear-down delete the other's files.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("brassling-render-test-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (folder.createDirectory());

        // The main input: mono, 24000 samples at 48000. Its 24-bit samples fit a 32-bit float
        // without rounding, which lets the mix-zero test compare for equality.
        writeTone (file ("guitar.wav"), 1, 48000.0, 0.5, 24);
        writeTone (file ("three.wav"), 3, 48000.0, 0.1, 16);
        writeTone (file ("existing.wav"), 1, 48000.0, 0.1, 16);
        ASSERT_TRUE (file ("notes.txt").replaceWithText ("not audio\n"));
        ASSERT_TRUE (file ("sub").createDirectory());
#if JUCE_WINDOWS
        // Symbolic links need a privilege on Windows; a hard link is the
        // link anyone can make there.
        std::error_code linkError;
        // A hard link has no target path to follow: both names stand for the same file on disk,
        // and the row that writes to link.wav expects the renderer to notice that.
        std::filesystem::create_hard_link (std::filesystem::u8path (file ("guitar.wav").getFullPathName().toRawUTF8()),
                                           std::filesystem::u8path (file ("link.wav").getFullPathName().toRawUTF8()),
                                           linkError);
        ASSERT_FALSE (linkError) << linkError.message();
#else
        ASSERT_EQ (symlink (file ("guitar.wav").getFullPathName().toRawUTF8(), file ("link.wav").getFullPathName().toRawUTF8()), 0);
#endif
    }

    // GoogleTest calls this even when an assertion in SetUp failed, so a half-filled folder is
    // removed as well.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // "{dir}" in an argument stands for the test's folder.
    juce::StringArray withPaths (std::initializer_list<const char*> arguments) const
    {
        juce::StringArray result;

        // The placeholder is replaced wherever it occurs in an argument, and arguments without it
        // pass unchanged.
        for (const auto* argument : arguments)
            result.add (juce::String (argument).replace ("{dir}", folder.getFullPathName()));

        return result;
    }

    juce::File folder;
};

TEST_F (RendererTest, BadInputGivesOneErrorLineANonZeroExitAndNoFile)
{
    struct Case
    {
        const char* name;
        // The list only points at an array that lives as long as the table entry it was written
        // in. Walk the table by reference, as the loop does; a Case copied out of it would not
        // keep its arguments alive.
        std::initializer_list<const char*> arguments;
        // A fragment the message must contain, not the whole of it, so a row may leave out the
        // part that varies, such as a path or the list of known parameters.
        const char* error;
        // 2 where the command line itself is refused, such as an unknown option, a bad block size
        // or an unknown preset; 1 where it parses but a file, format, parameter setting or module
        // is refused.
        int exitCode;
    };

    // Rows sit just outside a limit where there is one: block sizes 0 and 8193 are refused here,
    // while the rendering test below uses 8192. A block size of -5 is refused as not a whole
    // number rather than as out of range.
    const Case cases[] = {
        { "no arguments", {}, "expected an input file and an output file", 2 },
        { "no output", { "{dir}/guitar.wav" }, "expected an input file and an output file", 2 },
        { "unknown option", { "--speed", "2", "{dir}/guitar.wav", "{dir}/out.wav" }, "unknown option --speed", 2 },
        { "--set without a value", { "--set", "mix", "{dir}/guitar.wav", "{dir}/out.wav" }, "--set needs ID=VALUE", 2 },
        { "block size 0", { "--block-size", "0", "{dir}/guitar.wav", "{dir}/out.wav" }, "--block-size must lie between 1 and 8192", 2 },
        { "block size too large", { "--block-size", "8193", "{dir}/guitar.wav", "{dir}/out.wav" }, "--block-size must lie between 1 and 8192", 2 },
        { "block size not a number", { "--block-size", "-5", "{dir}/guitar.wav", "{dir}/out.wav" }, "--block-size needs a whole number", 2 },
        { "20-bit output", { "--bits", "20", "{dir}/guitar.wav", "{dir}/out.wav" }, "--bits must be 16, 24 or 32", 2 },
        { "missing input", { "{dir}/nothing.wav", "{dir}/out.wav" }, "input file does not exist", 1 },
        { "input not audio", { "{dir}/notes.txt", "{dir}/out.wav" }, "cannot read the input as WAV, AIFF or FLAC", 1 },
        { "input a folder", { "{dir}/sub", "{dir}/out.wav" }, "input is a folder", 1 },
        { "three channels", { "{dir}/three.wav", "{dir}/out.wav" }, "the input has 3 channels; only mono or stereo", 1 },
        { "output is the input", { "{dir}/guitar.wav", "{dir}/guitar.wav" }, "output is the same file as the input", 1 },
        { "output is the input by another path", { "{dir}/guitar.wav", "{dir}/sub/../guitar.wav" }, "output is the same file as the input", 1 },
        { "output is a link to the input", { "{dir}/guitar.wav", "{dir}/link.wav" }, "output is the same file as the input", 1 },
        { "output is a folder", { "{dir}/guitar.wav", "{dir}/sub" }, "output is a folder", 1 },
        { "output folder missing", { "{dir}/guitar.wav", "{dir}/none/out.wav" }, "output folder does not exist", 1 },
        { "output format unknown", { "{dir}/guitar.wav", "{dir}/out.mp3" }, "output must end in .wav, .aif, .aiff or .flac", 1 },
        { "32-bit FLAC", { "--bits", "32", "{dir}/guitar.wav", "{dir}/out.flac" }, "32-bit output is not possible as FLAC", 1 },
        { "unknown parameter", { "--set", "tone=3", "{dir}/guitar.wav", "{dir}/out.wav" }, "unknown parameter \"tone\" (known: input, gate, brightness, mix, level, ensemble)", 1 },
        { "parameter ID in the wrong case", { "--set", "Mix=50", "{dir}/guitar.wav", "{dir}/out.wav" }, "unknown parameter \"Mix\"", 1 },
        { "mix above its range", { "--set", "mix=100.5", "{dir}/guitar.wav", "{dir}/out.wav" }, "value 100.5 for \"mix\" is outside its range 0 to 100", 1 },
        { "gate below its range", { "--set", "gate=-81", "{dir}/guitar.wav", "{dir}/out.wav" }, "value -81 for \"gate\" is outside its range -80 to -20", 1 },
        { "level not a number", { "--set", "level=loud", "{dir}/guitar.wav", "{dir}/out.wav" }, "value \"loud\" for \"level\" is not a number", 1 },
        { "input not finite", { "--set", "input=inf", "{dir}/guitar.wav", "{dir}/out.wav" }, "value \"inf\" for \"input\" is not a number", 1 },
        { "switch at 2", { "--set", "ensemble=2", "{dir}/guitar.wav", "{dir}/out.wav" }, "value \"2\" for \"ensemble\" is not a switch position", 1 },
        { "bad setting spares an existing output", { "--set", "mix=-1", "{dir}/guitar.wav", "{dir}/existing.wav" }, "outside its range", 1 },
        { "plug-in not a module", { "--plugin", "{dir}/notes.txt", "{dir}/guitar.wav", "{dir}/out.wav" }, "not a VST3 module", 1 },
        { "plug-in missing", { "--plugin", "{dir}/none.vst3", "{dir}/guitar.wav", "{dir}/out.wav" }, "no VST3 module at", 1 },
        { "unknown preset", { "--preset", "Trumpet", "{dir}/guitar.wav", "{dir}/out.wav" }, "unknown preset \"Trumpet\" (presets: Solo Trumpet, Brass Section, Muted Horn, Guitar and Horn, Driven Horn, Quiet Pickups;", 2 },
        { "preset without a name", { "{dir}/guitar.wav", "{dir}/out.wav", "--preset" }, "--preset needs a value", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Taken afresh for each row, so a file left by one row is reported there and not again by
        // the rows after it.
        const auto before = snapshotOf (folder);
        const auto run = runRenderer (withPaths (c.arguments));
        // Trimming removes the line end that closes the message; a line break still found below
        // means a second line was printed.
        const auto message = run.output.trimEnd();

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (message.startsWith ("brassling-render: error: ")) << message;
        EXPECT_TRUE (message.contains (c.error)) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        // Covers more than a missing output: the input, the linked file and existing.wav must keep
        // their bytes, and no temporary file may remain.
        EXPECT_EQ (snapshotOf (folder), before);
    }
}

TEST_F (RendererTest, RendersAtTheInputsRateAndChannelsWithTheTailAfterIt)
{
    // The seventh entry beside the six from SetUp. existing.aiff and the three new outputs bring
    // the folder to the 11 counted at the end; the AIFF row replaces a file and adds none.
    writeTone (file ("stereo44.wav"), 2, 44100.0, 0.3, 16);

    struct Case
    {
        const char* name;
        std::initializer_list<const char*> arguments;
        const char* output;
        double sampleRate;
        int channels;
        // In samples per channel: the input plus half a second of tail, so 13230 + 22050 at 44100,
        // and the input alone with --no-tail. 35280 is no multiple of the block size 100, so a
        // length rounded up to whole blocks (35300) would fail.
        juce::int64 length;
        // Rows without --bits expect 24, the renderer's default.
        int bits;
        bool floatingPoint;
    };

    // Rows laid out by hand, one case to a line or two.
    // clang-format off
    const Case cases[] = {
        { "mono at 48000, defaults", { "{dir}/guitar.wav", "{dir}/out.wav" }, "out.wav", 48000.0, 1, 24000 + 24000, 24, false },
        { "stereo at 44100 into FLAC", { "--set", "mix=50", "--set", "ensemble=on", "--block-size", "100", "--bits", "16",
                                         "{dir}/stereo44.wav", "{dir}/out.flac" },
          "out.flac", 44100.0, 2, 13230 + 22050, 16, false },
        { "32-bit float, no tail", { "--bits", "32", "--no-tail", "--block-size", "8192", "{dir}/stereo44.wav", "{dir}/out32.wav" },
          "out32.wav", 44100.0, 2, 13230, 32, true },
        { "AIFF over an existing file", { "--set", "level=-12.5", "{dir}/guitar.wav", "{dir}/existing.aiff" },
          "existing.aiff", 48000.0, 1, 48000, 24, false },
    };
    // clang-format on

    ASSERT_TRUE (file ("existing.aiff").replaceWithText ("an old render"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runRenderer (withPaths (c.arguments));
        // Without a successful run there is no output worth opening, so the first failing row ends
        // the test and shows what the renderer printed.
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // One summary line: what was written, its peak and the speed.
        const auto summary = run.output.trimEnd();
        EXPECT_TRUE (summary.startsWith ("wrote " + file (c.output).getFullPathName() + ": ")) << summary;
        EXPECT_TRUE (summary.contains ("dBFS")) << summary;
        EXPECT_TRUE (summary.contains ("x real time")) << summary;
        EXPECT_FALSE (summary.containsChar ('\n')) << summary;

        // The file is read back through JUCE's own readers, so the format is judged from what was
        // written and not from the summary line.
        const auto reader = openAudio (file (c.output));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (static_cast<int> (reader->numChannels), c.channels);
        EXPECT_EQ (reader->lengthInSamples, c.length);
        EXPECT_EQ (static_cast<int> (reader->bitsPerSample), c.bits);
        // Bit depth alone does not tell 32-bit integer samples from float ones; --bits 32 has to
        // give float.
        EXPECT_EQ (reader->usesFloatingPointData, c.floatingPoint);
    }

    // Nothing but the inputs and the renders: no temporary left over.
    EXPECT_EQ (snapshotOf (folder).size(), 11u);
}

TEST_F (RendererTest, AtMixZeroTheRenderIsTheInputThenSilence)
{
    // 32-bit float output holds every 24-bit input sample exactly, so no rounding in the file can
    // hide or cause a difference.
    const auto run = runRenderer (withPaths ({ "--set", "mix=0", "--bits", "32", "{dir}/guitar.wav", "{dir}/dry.wav" }));
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto input = openAudio (file ("guitar.wav"));
    const auto output = openAudio (file ("dry.wav"));
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);

    const auto inputLength = static_cast<int> (input->lengthInSamples);
    // The tail is half a second at 48000, 24000 samples.
    ASSERT_EQ (output->lengthInSamples, inputLength + 24000);

    juce::AudioBuffer<float> dry (1, inputLength), rendered (1, static_cast<int> (output->lengthInSamples));
    // The two flags select the reader's left channel, the only one a mono file has.
    ASSERT_TRUE (input->read (&dry, 0, inputLength, 0, true, false));
    ASSERT_TRUE (output->read (&rendered, 0, rendered.getNumSamples(), 0, true, false));

    // From the very first sample: the setting is in place before the
    // plug-in starts, not ramped towards.
    int differing = 0;

    // Differences are counted rather than asserted one by one, so a failure gives one number: a
    // handful points to the start, thousands to the whole signal.
    for (int i = 0; i < inputLength; ++i)
        differing += rendered.getSample (0, i) != dry.getSample (0, i) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    // The tail must be exactly zero: the dry input has ended, and at mix 0 nothing of the wet
    // sound may leak in.
    EXPECT_EQ (rendered.getMagnitude (0, inputLength, 24000), 0.0f);
}

TEST_F (RendererTest, APresetByItsNameInAnyCaseIsItsSixValuesAndASetAfterItChangesOne)
{
    const auto list = runRenderer ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    EXPECT_TRUE (list.output.contains ("Brass Section     Three detuned horns spread left and right.")) << list.output;
    // One line for each preset and no heading, so the line count equals the number of presets.
    EXPECT_EQ (juce::StringArray::fromLines (list.output.trimEnd()).size(), 6);

    // The preset's values written out, the mix changed as the --set after it asks.
    const auto byPreset = runRenderer (withPaths ({ "--preset", "bRASS sECTION", "--set", "mix=80", "{dir}/guitar.wav", "{dir}/preset.wav" }));
    // Must name all six parameters: one left out would stay at its default and could differ from
    // the preset.
    const auto byValues = runRenderer (withPaths ({ "--set", "input=6", "--set", "gate=-55", "--set", "brightness=0.65", "--set", "mix=80",
                                                    "--set", "level=-8", "--set", "ensemble=on", "{dir}/guitar.wav", "{dir}/values.wav" }));
    // The control: the same mix with everything else at its default. Without it, the equality
    // below would also hold if the settings had no effect on the sound.
    const auto defaults = runRenderer (withPaths ({ "--set", "mix=80", "{dir}/guitar.wav", "{dir}/defaults.wav" }));
    ASSERT_EQ (byPreset.exitCode, 0) << byPreset.output;
    ASSERT_EQ (byValues.exitCode, 0) << byValues.output;
    ASSERT_EQ (defaults.exitCode, 0) << defaults.output;

    juce::MemoryBlock preset, values, plain;
    ASSERT_TRUE (file ("preset.wav").loadFileAsData (preset));
    ASSERT_TRUE (file ("values.wav").loadFileAsData (values));
    ASSERT_TRUE (file ("defaults.wav").loadFileAsData (plain));
    // Whole files are compared, header included, so this also needs two runs with equal settings
    // to render the same bytes.
    EXPECT_TRUE (preset == values);
    EXPECT_FALSE (preset == plain);

    // A --set before the preset is the preset's to replace.
    const auto overridden = runRenderer (withPaths ({ "--set", "mix=80", "--preset", "Brass Section", "{dir}/guitar.wav", "{dir}/before.wav" }));
    // The reference for the reversed order: if the earlier mix=80 has been replaced, both commands
    // leave the same six values and so the same file.
    const auto presetAlone = runRenderer (withPaths ({ "--preset", "Brass Section", "{dir}/guitar.wav", "{dir}/alone.wav" }));
    ASSERT_EQ (overridden.exitCode, 0) << overridden.output;
    ASSERT_EQ (presetAlone.exitCode, 0) << presetAlone.output;
    juce::MemoryBlock before, alone;
    ASSERT_TRUE (file ("before.wav").loadFileAsData (before));
    ASSERT_TRUE (file ("alone.wav").loadFileAsData (alone));
    EXPECT_TRUE (before == alone);
}
