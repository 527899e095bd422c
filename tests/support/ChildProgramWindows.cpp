// Child programs on Windows: created with stdout and stderr on one pipe.

#include "ChildProgram.h"

#include <windows.h>

#include <string>

namespace brassling::test
{
    namespace
    {
        // One argument, quoted so that CommandLineToArgvW and the C runtime
        // give it back as it is: backslashes are literal except before a
        // quote, where they and the quote are escaped.
        void appendArgument (std::wstring& commandLine, const std::wstring& argument)
        {
            if (! argument.empty() && argument.find_first_of (L" \t\n\v\"") == std::wstring::npos)
            {
                commandLine += argument;
                return;
            }

            commandLine += L'"';
            size_t backslashes = 0;

            for (const auto c : argument)
            {
                if (c == L'\\')
                {
                    ++backslashes;
                    continue;
                }

                commandLine.append (c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
                commandLine += c;
                backslashes = 0;
            }

            commandLine.append (2 * backslashes, L'\\');
            commandLine += L'"';
        }

        std::wstring commandLineOf (const juce::StringArray& command)
        {
            std::wstring commandLine;

            for (int i = 0; i < command.size(); ++i)
            {
                if (i > 0)
                    commandLine += L' ';

                appendArgument (commandLine, command[i].toWideCharPointer());
            }

            return commandLine;
        }

        // ReadFile waits while any copy of the write end is open and fails
        // (ERROR_BROKEN_PIPE) only once all are closed and the pipe is empty.
        // Polling for data and stopping when the child has exited instead
        // can stop before the last of it has arrived.
        juce::String readToEnd (HANDLE pipe)
        {
            juce::MemoryOutputStream output;
            char buffer[4096];
            DWORD count = 0;

            while (ReadFile (pipe, buffer, sizeof (buffer), &count, nullptr))
                output.write (buffer, count);

            return output.toString();
        }

        int waitForExit (HANDLE process)
        {
            DWORD exitCode = 0;

            if (WaitForSingleObject (process, 60000) != WAIT_OBJECT_0)
            {
                TerminateProcess (process, 1);
                WaitForSingleObject (process, 10000);
                return -1;
            }

            return GetExitCodeProcess (process, &exitCode) ? static_cast<int> (exitCode) : -1;
        }
    }

    ProgramResult runProgram (const juce::StringArray& command)
    {
        ProgramResult result;
        SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;

        if (command.isEmpty() || ! CreatePipe (&readEnd, &writeEnd, &inheritable, 0))
            return result;

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;

        PROCESS_INFORMATION process {};
        auto commandLine = commandLineOf (command);

        // Only the write end is the child's.
        const auto started = SetHandleInformation (readEnd, HANDLE_FLAG_INHERIT, 0)
                             && CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                                nullptr, nullptr, &startup, &process);

        // With this copy closed, the pipe ends when the child's copies do.
        CloseHandle (writeEnd);

        if (started)
        {
            result.output = readToEnd (readEnd);
            result.exitCode = waitForExit (process.hProcess);
            CloseHandle (process.hThread);
            CloseHandle (process.hProcess);
        }

        CloseHandle (readEnd);
        return result;
    }
}
