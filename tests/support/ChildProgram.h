#pragma once

#include <juce_core/juce_core.h>

namespace test_support
{
    struct ProgramResult
    {
        int exitCode = -1;   // -1 also when the program could not be started
        juce::String output; // stdout and stderr together
    };

    // Runs a program to its end, as a user or a script runs it, and collects
    // what it printed and how it exited. A program still running after a
    // minute is left, with the exit code it has by then.
    inline ProgramResult runProgram (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        ProgramResult result;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;

        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        result.exitCode = (int) process.getExitCode();
        return result;
    }
} // namespace test_support
