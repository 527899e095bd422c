#pragma once

#include <juce_core/juce_core.h>

namespace brassling::tools
{
    // The program's arguments after its name, as full Unicode text. On
    // Windows they are read again from the wide command line: the narrow
    // argv there is in the ANSI code page and loses every letter outside it.
    juce::StringArray commandLineArguments (int argc, char* argv[]);
}
