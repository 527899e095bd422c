// The command-line tools on Windows, handed the bundle folder (not the DLL
// inside it) and paths with spaces and letters outside the ANSI code page,
// as a user's Windows folders often have.

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    // Each test gets its own copy of the bundle and of the input clip below one temporary folder,
    // which is deleted afterwards.
    class UnicodePaths : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Greek, Cyrillic and a musical sign: none of them fit one ANSI code page.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile (juce::CharPointer_UTF8 ("Brassling \xce\xb4\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae \xd1\x82\xd0\xb5\xd1\x81\xd1\x82 \xe2\x99\xaa"));
            // The name is the same on every run, so whatever an interrupted run left behind has to
            // go first.
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());

            bundle = folder.getChildFile ("Plug-ins f\xc3\xbcr Gitarre").getChildFile ("Brassling Guitar.vst3");
            // Only the parent is made here; the copy below creates the bundle folder itself.
            ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
            ASSERT_TRUE (juce::File (BRASSLING_VST3_PATH).copyDirectoryTo (bundle));

            input = folder.getChildFile (juce::CharPointer_UTF8 ("\xd0\xb3\xd0\xb8\xd1\x82\xd0\xb0\xd1\x80\xd0\xb0 clip.wav"));
            ASSERT_TRUE (juce::File (BRASSLING_TESTDATA_DIR "/fluidr3_nylon_scale_G.wav").copyFileTo (input));
        }

        // Runs even when an assertion in SetUp fails, so a half-made folder is removed too.
        void TearDown() override { folder.deleteRecursively(); }

        juce::File folder, bundle, input;
    };
}

TEST_F (UnicodePaths, HostInfoLoadsTheBundleFolder)
{
    const auto result = brassling::test::runProgram ({ BRASSLING_HOST_INFO_PATH, "--plugin", bundle.getFullPathName() });

    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("name: Brassling Guitar")) << result.output;
    // The path has to survive both ways, into the tool as an argument and back out through its
    // printed text.
    EXPECT_TRUE (result.output.contains ("module: " + bundle.getFullPathName())) << result.output;
}

TEST_F (UnicodePaths, RenderReadsAndWritesThroughSuchPaths)
{
    const auto output = folder.getChildFile (juce::CharPointer_UTF8 ("Blech \xe2\x99\xaa Ausgabe.wav"));
    const auto result = brassling::test::runProgram ({ BRASSLING_RENDER_PATH, "--plugin", bundle.getFullPathName(),
                                                       "--set", "mix=50", input.getFullPathName(), output.getFullPathName() });

    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains (output.getFullPathName())) << result.output;
    ASSERT_TRUE (output.existsAsFile());
    // Three bytes a sample against two make the file half as large again, even before the tail
    // lengthens it.
    EXPECT_GT (output.getSize(), input.getSize()) << "24-bit output with the tail, from a 16-bit input";
}

TEST_F (UnicodePaths, ABundleFolderWithNoModuleInsideIsAnError)
{
    const auto empty = folder.getChildFile ("Empty.vst3");
    // The inner folders exist but hold no DLL, so the failure comes from the absent module and not
    // from an absent bundle.
    ASSERT_TRUE (empty.getChildFile ("Contents/x86_64-win").createDirectory());

    // The folder is given as a bare argument, which the tool treats like --plugin.
    const auto result = brassling::test::runProgram ({ BRASSLING_HOST_INFO_PATH, empty.getFullPathName() });

    // The tool's own error path returns 1 and prints the word error before its message; a crash
    // would be unlikely to give both.
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("error")) << result.output;
}
