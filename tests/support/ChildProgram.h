#pragma once

#include <juce_core/juce_core.h>

namespace brassling::test
{
    struct ProgramResult
    {
        // As the program exited; 128 + the signal's number for a program a
        // signal ended, as a shell reports it; -1 when the program could not
        // be started or did not end.
        int exitCode = -1;
        juce::String output; // stdout and stderr together
    };

    // Runs a program to its end, as a user or a script runs it, and collects
    // what it printed and how it exited. The output is read until the last
    // handle on its pipe is closed, which a program's exit does, so nothing
    // it printed can be left unread, however late the reading starts. A
    // program still running a minute after closing its output is ended, and
    // gets -1.
    ProgramResult runProgram (const juce::StringArray& command);
}
