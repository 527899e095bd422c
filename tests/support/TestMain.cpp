#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework's message manager and singletons live for the whole run, as
// they do inside a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
