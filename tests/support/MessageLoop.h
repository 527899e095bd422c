#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The framework's own step of its message loop on this platform. The plug-in
// is built without modal loops, which leaves the framework no public call that
// runs its loop for a while (runDispatchLoopUntil needs them), so the tests
// drive the loop with this step, as the framework's own plug-in wrappers do.
// JUCE 8 moved it into its detail namespace.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#else
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace brassling::test
{
    // One step of the framework's message loop; false when there was nothing to do.
    inline bool dispatchNextMessage()
    {
#if JUCE_MAJOR_VERSION >= 8
        return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
        return juce::dispatchNextMessageOnSystemQueue (true);
#endif
    }
} // namespace brassling::test

namespace brassling::test
{
    // Runs the message loop for a while, as a host's event loop would.
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! dispatchNextMessage())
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

            if (! dispatchNextMessage())
                juce::Thread::sleep (1);
        }

        return true;
    }
}
