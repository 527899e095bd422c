#pragma once

// Counts, on one thread, the calls into the heap (malloc and friends, every
// form of operator new and delete) and into the mutex and read-write lock
// functions. The counting replacements live in CallCounting.cpp; linking it
// into a test executable replaces the process-wide functions, so it belongs
// in an executable of its own.
namespace call_counting
{
    struct Counts
    {
        long allocations = 0;
        long frees = 0;
        long locks = 0;
    };

    // Starts counting calls made by the calling thread, from zero.
    void start() noexcept;
    // Stops counting and returns what was counted since start().
    Counts stop() noexcept;
}
