#include "StateTextProperties.h"

#include <cstdio>
#include <cstdlib>

// libFuzzer entry point for the saved state's text reader alone: no processor
// per input, so the search goes far deeper in the same time than the whole
// restore does. A broken property ends the run like a crash.

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto failures = brassling::test::checkTextReadOf (data, size);

    if (! failures.empty())
    {
        std::fprintf (stderr, "state text property broken:\n%s", failures.c_str());
        std::abort();
    }

    return 0;
}
