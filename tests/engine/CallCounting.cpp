/*
 * Puts its own allocator, lock and operator new/delete definitions in front of the C library's,
 * notes each call made by the one thread being measured, then forwards the call unchanged in
 * effect. Heap calls go on to the __libc_ entry points, lock calls to addresses found with dlsym.
 * The wrappers share a flag, a thread id and three counters, which start() sets up and stop()
 * reads back. Calls from other threads, or outside a start()/stop() pair, are forwarded but not
 * counted. There is one set of counters for the process, so two measurements cannot overlap.
 */
#include "CallCounting.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The C library's own allocator entry points, which the replacements below
// forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // These have constant initialisers, so they are ready before any constructor runs. That
    // matters because the wrappers below are already called during program start-up.
    std::atomic<bool> counting { false };
    std::atomic<pthread_t> countedThread {};
    std::atomic<long> allocations { 0 };
    std::atomic<long> frees { 0 };
    std::atomic<long> locks { 0 };

    // The flag is tested first, so a call outside a measurement costs one relaxed load. Relaxed
    // order is enough because the counted thread itself writes the flag and the id in start() and
    // sees its own writes in order.
    bool onCountedThread() noexcept
    {
        return counting.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), countedThread.load (std::memory_order_relaxed));
    }

    void countAllocation() noexcept
    {
        if (onCountedThread())
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    // Freeing null does nothing to the heap, so it is not counted.
    void countFree (void* pointer) noexcept
    {
        if (pointer != nullptr && onCountedThread())
            frees.fetch_add (1, std::memory_order_relaxed);
    }

    void countLock() noexcept
    {
        if (onCountedThread())
            locks.fetch_add (1, std::memory_order_relaxed);
    }

    // Goes to __libc_malloc directly, because going through malloc below would count the same
    // request twice. A size of 0 becomes 1, since malloc may answer 0 with null, which would be
    // mistaken here for exhausted memory and throw.
    void* allocateOrThrow (size_t size)
    {
        countAllocation();
        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment)
    {
        countAllocation();
        if (auto* pointer = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }

    // Serves the plain and the aligned deletes alike, since __libc_free takes blocks from both
    // __libc_malloc and __libc_memalign.
    void release (void* pointer) noexcept
    {
        countFree (pointer);
        __libc_free (pointer);
    }

    // The real lock functions, looked up past this executable.
    template <typename Function>
    Function real (Function& cache, const char* name) noexcept
    {
        // Filled on first use, so a lock taken before the initialiser below has run still finds
        // its target. A plain call by name would come back to the replacement in this file and
        // recurse without end.
        if (cache == nullptr)
            cache = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        return cache;
    }

    int (*realMutexLock) (pthread_mutex_t*) = nullptr;
    int (*realMutexTryLock) (pthread_mutex_t*) = nullptr;
    int (*realReadLock) (pthread_rwlock_t*) = nullptr;
    int (*realWriteLock) (pthread_rwlock_t*) = nullptr;

    // Look the real functions up before any test runs, not on the audio path.
    const bool lockFunctionsResolved = real (realMutexLock, "pthread_mutex_lock") != nullptr
                                    && real (realMutexTryLock, "pthread_mutex_trylock") != nullptr
                                    && real (realReadLock, "pthread_rwlock_rdlock") != nullptr
                                    && real (realWriteLock, "pthread_rwlock_wrlock") != nullptr;
}

namespace call_counting
{
    // The flag goes up last, after the counters are zeroed and the thread is recorded. A second
    // start() discards whatever was counted so far.
    void start() noexcept
    {
        allocations = 0;
        frees = 0;
        locks = 0;
        countedThread.store (pthread_self());
        counting.store (true);
    }

    Counts stop() noexcept
    {
        // The flag goes down before the counters are read, so nothing this thread does afterwards
        // is added. The counters keep their values until the next start().
        counting.store (false);
        (void) lockFunctionsResolved;
        return { allocations.load(), frees.load(), locks.load() };
    }
}

extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    // Counts as one allocation and never as a free, even when the block moves, because the C
    // library releases the old block internally without passing through free below.
    void* realloc (void* pointer, size_t size)
    {
        countAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    // Reports failure through its return value. The call is counted before the arguments are
    // checked, so a rejected request counts too.
    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();
        // A power of two shares no bits with the number below it: 16 & 15 is 0 and passes, while
        // 24 & 23 is 16 and is refused. On refusal *result is left untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        *result = __libc_memalign (alignment, size);
        // Null is a failure only when bytes were asked for; for size 0 it is a valid answer.
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* pointer)
    {
        countFree (pointer);
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        return real (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    // Counts the attempt, whether or not the mutex is obtained.
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        countLock();
        return real (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        countLock();
        return real (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        countLock();
        return real (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}

void* operator new (size_t size) { return allocateOrThrow (size); }
void* operator new[] (size_t size) { return allocateOrThrow (size); }
// The nothrow forms hand back null on failure instead of using the throwing helpers, so they count
// and adjust size 0 themselves.
void* operator new (size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size); }
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
// The sized and aligned forms ignore their extra arguments, as the allocator finds the block from
// its pointer alone.
void operator delete (void* pointer, size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
