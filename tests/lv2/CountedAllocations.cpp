// The program's own malloc family, as glibc allows a program to replace it:
// each forwards to glibc's allocator and counts the call when the calling
// thread is being watched. Because the program defines them, the LV2 module
// it loads allocates through them too. The same for taking a mutex: the
// program's pthread_mutex_lock and pthread_mutex_trylock (exported to the
// modules it loads, CMakeLists.txt) count, then call glibc's.

#include "CountedAllocations.h"

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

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
    thread_local long locks = 0;

    void noteAllocation() noexcept
    {
        if (watching)
            ++allocations;
    }

    void noteLock() noexcept
    {
        if (watching)
            ++locks;
    }

    // glibc's own, looked up when first needed: the same answer whichever
    // thread asks first.
    using MutexCall = int (*) (pthread_mutex_t*);
    MutexCall glibcLock = nullptr, glibcTryLock = nullptr;

    MutexCall glibcs (MutexCall& call, const char* name)
    {
        if (call == nullptr)
            call = reinterpret_cast<MutexCall> (::dlsym (RTLD_NEXT, name));

        return call;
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

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        return glibcs (glibcLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        noteLock();
        return glibcs (glibcTryLock, "pthread_mutex_trylock") (mutex);
    }
}

namespace brassling::test
{
    AllocationWatch::AllocationWatch() : countAtStart (allocations), locksAtStart (locks) { watching = true; }

    AllocationWatch::~AllocationWatch() { watching = false; }

    long AllocationWatch::count() const { return allocations - countAtStart; }

    long AllocationWatch::lockCount() const { return locks - locksAtStart; }
}
