#pragma once

// Counts the heap allocations made on the calling thread while a watch is
// alive: malloc, calloc, realloc and the aligned forms, which is also every
// operator new of the program and of the modules it loads; and the mutexes
// it takes (pthread_mutex_lock and trylock, which every lock of the
// framework's and of the standard library's comes down to). Other threads'
// calls (the framework's message thread, say) are not counted.
namespace brassling::test
{
    class AllocationWatch
    {
    public:
        AllocationWatch();
        ~AllocationWatch();

        AllocationWatch (const AllocationWatch&) = delete;
        AllocationWatch& operator= (const AllocationWatch&) = delete;

        long count() const;
        long lockCount() const;

    private:
        long countAtStart, locksAtStart;
    };
}
