/*
 * Collects the arguments from index 1 on, so the program's name is left out, with the platform
 * choosing one of two sources at compile time.
 */
#include "CommandLineArguments.h"

#if JUCE_WINDOWS
#include <windows.h>
#include <shellapi.h>
#endif

namespace brassling::tools
{
#if JUCE_WINDOWS
    juce::StringArray commandLineArguments (int, char*[])
    {
        juce::StringArray arguments;
        int count = 0;

        // When the split fails it gives null, and the list stays empty.
        if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
        {
            for (int i = 1; i < count; ++i)
                arguments.add (juce::String (wide[i]));

            // The array must be freed by its receiver; the list holds its own copies by now.
            LocalFree (wide);
        }

        return arguments;
    }
#else
    juce::StringArray commandLineArguments (int argc, char* argv[])
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        return arguments;
    }
#endif
}
