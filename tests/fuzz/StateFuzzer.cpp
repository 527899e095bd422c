#include "StateProperties.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// libFuzzer entry points: every input is handed to a new instance as its saved
// state, and a broken property ends the run like a crash, so that libFuzzer
// keeps the input.

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The framework's message manager and singletons, as inside a host. They
    // stay up until the process ends: libFuzzer leaves through exit(), and the
    // framework's own static objects may be gone by the time a static
    // initialiser object here would shut it down.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto failures = brassling::test::checkRestoreOf (data, size);

    if (! failures.empty())
    {
        std::fprintf (stderr, "state property broken:\n%s", failures.c_str());
        std::abort();
    }

    return 0;
}
