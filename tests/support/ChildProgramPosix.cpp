// Child programs on Linux: spawned with stdout and stderr on one pipe.

#include "ChildProgram.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brassling::test
{
    namespace
    {
        // A read returns 0 only once every copy of the write end is closed
        // and nothing is left in the pipe.
        juce::String readToEnd (int pipe)
        {
            juce::MemoryOutputStream output;
            char buffer[4096];

            for (;;)
            {
                const auto count = read (pipe, buffer, sizeof (buffer));

                if (count > 0)
                    output.write (buffer, static_cast<size_t> (count));
                else if (count == 0 || errno != EINTR)
                    break;
            }

            return output.toString();
        }

        int exitCodeOf (int status)
        {
            if (WIFEXITED (status))
                return WEXITSTATUS (status);

            // A crash must not read as success.
            if (WIFSIGNALED (status))
                return 128 + WTERMSIG (status);

            return -1;
        }

        int waitForExit (pid_t child)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
            int status = 0;

            while (std::chrono::steady_clock::now() < deadline)
            {
                const auto ended = waitpid (child, &status, WNOHANG);

                if (ended == child)
                    return exitCodeOf (status);

                if (ended < 0 && errno != EINTR)
                    return -1;

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            kill (child, SIGKILL);

            while (waitpid (child, &status, 0) < 0 && errno == EINTR)
            {
            }

            return -1;
        }

        // In a cross build every program a test starts is one of the build's
        // own, made for the target: it runs through the same emulator as the
        // test itself, since the build machine's kernel may have no handler
        // that would start it (binfmt_misc). The emulator's words come
        // separated by "|".
        std::vector<std::string> emulatorWords()
        {
#ifdef BRASSLING_CHILD_EMULATOR
            auto words = juce::StringArray::fromTokens (BRASSLING_CHILD_EMULATOR, "|", "");
            words.removeEmptyStrings();
            std::vector<std::string> result;
            for (const auto& word : words)
                result.emplace_back (word.toRawUTF8());
            return result;
#else
            return {};
#endif
        }
    }

    ProgramResult runProgram (const juce::StringArray& command)
    {
        ProgramResult result;

        // Empty arguments are passed on as they are: a program must see the
        // command line it was given.
        std::vector<std::string> arguments;

        if (! command.isEmpty())
            arguments = emulatorWords();

        for (const auto& argument : command)
            arguments.emplace_back (argument.toRawUTF8());

        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);

        // Close-on-exec: the child gets the write end only as its stdout and
        // stderr, and no other program started meanwhile keeps a copy open.
        int ends[2] = {};

        if (arguments.empty() || pipe2 (ends, O_CLOEXEC) != 0)
            return result;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], STDERR_FILENO);

        pid_t child = 0;
        const auto started = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);

        // With this copy closed, the pipe ends when the child's copies do.
        close (ends[1]);

        if (started)
        {
            result.output = readToEnd (ends[0]);
            result.exitCode = waitForExit (child);
        }

        close (ends[0]);
        return result;
    }
}
