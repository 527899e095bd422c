#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // The framework's own step of its message loop on this platform. The plug-in
    // is built without modal loops, so the tests drive the loop with this.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace brassling::test
{
    // Runs the message loop for a while, as a host's event loop would.
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Runs the message loop until a condition holds or the time runs out, and
    // says whether it came to hold.
    inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }
}
