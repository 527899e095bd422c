#include "AppProcess.h"
#include "AppWindow.h"
#include "ChildProgram.h"

#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace brassling::test;

namespace parameterIds = brassling::parameterIds;

// The standalone app as a guitarist starts and quits it: on a display with no
// audio device to open, it must come up, keep running, and quit cleanly, from
// its window's close button or from Ctrl-C in the terminal it was started in.

namespace
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Generous, for a loaded two-core machine running the suite in parallel.
    constexpr auto startupTimeout = 30s;
    constexpr auto quitTimeout = 15s;

    class StandaloneApp : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (window.isDisplayOpen()) << brassling::test::needsDisplayMessage;

            auto pattern = (fs::temp_directory_path() / "brassling-standalone-XXXXXX").string();
            ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
            home = pattern;
            app = std::make_unique<AppProcess> (BRASSLING_STANDALONE_PATH, home.string());
        }

        void TearDown() override
        {
            app.reset();

            std::error_code ignored;

            if (! home.empty())
                fs::remove_all (home, ignored);
        }

        // Where the app keeps its audio setup and the plug-in's state.
        juce::File settingsFile() const
        {
            return juce::File (home.string()).getChildFile (".config/Brassling Guitar.settings");
        }

        void startAndWaitForTheWindow()
        {
            ASSERT_TRUE (app->start());
            ASSERT_TRUE (window.waitForWindowOf (app->pid(), startupTimeout)) << "no window appeared";
            EXPECT_EQ (window.title(), "Brassling Guitar");

            // A moment later it is still up: the audio side, which finds no
            // device to open here, has not taken it down.
            std::this_thread::sleep_for (1s);
            ASSERT_TRUE (app->isRunning()) << "the app ended by itself";
        }

        void expectCleanExit()
        {
            const auto ending = app->waitForExit (quitTimeout);
            ASSERT_TRUE (ending.has_value()) << "the app did not quit";
            EXPECT_TRUE (ending->exited) << "ended by signal " << ending->signalNumber;
            EXPECT_EQ (ending->exitCode, 0);
        }

        static juce::RangedAudioParameter& parameter (BrasslingGuitar& processor, const char* id)
        {
            return *processor.parameters.getParameter (id);
        }

        AppWindow window;
        fs::path home;
        std::unique_ptr<AppProcess> app;
    };
} // namespace

TEST_F (StandaloneApp, ClosingTheWindowQuitsCleanlyAndStoresTheSettingsInItsHome)
{
    startAndWaitForTheWindow();
    window.requestClose();
    expectCleanExit();

    ASSERT_TRUE (settingsFile().existsAsFile());
    juce::PropertiesFile settings (settingsFile(), {});
    EXPECT_TRUE (settings.containsKey ("filterState")) << "the plug-in's state was not saved on close";
}

TEST_F (StandaloneApp, CtrlCInTheTerminalQuitsCleanly)
{
    startAndWaitForTheWindow();
    app->sendSignal (SIGINT);
    expectCleanExit();
}

TEST_F (StandaloneApp, KnobSettingsFromTheLastSessionComeBack)
{
    // A session that ended with the mix at 50 % and the ensemble on.
    {
        BrasslingGuitar earlier;
        auto& mix = parameter (earlier, parameterIds::mix);
        mix.setValueNotifyingHost (mix.convertTo0to1 (50.0f));
        parameter (earlier, parameterIds::ensemble).setValueNotifyingHost (1.0f);

        juce::MemoryBlock state;
        earlier.getStateInformation (state);

        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        juce::PropertiesFile settings (settingsFile(), {});
        settings.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (settings.save());
    }

    startAndWaitForTheWindow();
    window.requestClose();
    expectCleanExit();

    // What it saved on the way out is what it was given on the way in.
    juce::PropertiesFile settings (settingsFile(), {});
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));

    BrasslingGuitar later;
    later.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FLOAT_EQ (later.parameters.getRawParameterValue (parameterIds::mix)->load(), 50.0f);
    EXPECT_FLOAT_EQ (later.parameters.getRawParameterValue (parameterIds::ensemble)->load(), 1.0f);
}

// Started where there is no display to draw on (over ssh, from a service, in
// a container), the app says that it needs one and exits with status 1
// instead of crashing.
TEST (StandaloneAppWithoutDisplay, SaysItNeedsOneAndExitsWithStatusOne)
{
    struct Case
    {
        const char* what;
        juce::StringArray environment;
    };

    // ":4093" names an X server that is not running: nothing listens there.
    const Case cases[] = {
        { "DISPLAY unset", { "-u", "DISPLAY" } },
        { "DISPLAY empty", { "DISPLAY=" } },
        { "no server at DISPLAY", { "DISPLAY=:4093" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray command { "/usr/bin/env" };
        command.addArray (c.environment);
        command.addArray ({ "HOME=/nonexistent", BRASSLING_STANDALONE_PATH });

        const auto result = runProgram (command);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("Brassling Guitar:")) << result.output;
        EXPECT_TRUE (result.output.contains ("display")) << result.output;
    }
}
