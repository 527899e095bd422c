// The program's own malloc family, as glibc allows a program to replace it:
// each forwards to glibc's allocator and counts the call when the calling
// thread is being watched. Because the program defines them, the LV2 module
// it loads allocates through them too.

#include "CountedAllocations.h"

#include <cerrno>
#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t size);
    void* __libc_calloc (size_t count, size_t size);
    void* __libc_realloc (void* memory, size_t size);
    void* __libc_memalign (size_t alignment, size_t size);
    void __libc_free (void* memory);
}

namespace
{
    // Plain thread-locals of the program itself: reading them allocates nothing.
    thread_local bool watching = false;
    thread_local long allocations = 0;

    void noteAllocation() noexcept
    {
        if (watching)
            ++allocations;
    }
}

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, size_t size)
    {
        noteAllocation();
        return __libc_realloc (memory, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** memory, size_t alignment, size_t size)
    {
        noteAllocation();
        *memory = __libc_memalign (alignment, size);
        return *memory != nullptr ? 0 : ENOMEM;
    }

    void free (void* memory) { __libc_free (memory); }
}

namespace brassling::test
{
    AllocationWatch::AllocationWatch() : countAtStart (allocations) { watching = true; }

    AllocationWatch::~AllocationWatch() { watching = false; }

    long AllocationWatch::count() const { return allocations - countAtStart; }
}
