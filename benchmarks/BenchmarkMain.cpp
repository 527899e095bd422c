#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The processor's parameter tree runs a timer, so the framework's message
// manager and singletons exist for the whole run, as they do inside a host.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
