#pragma once

// Counts the heap allocations made on the calling thread while a watch is
// alive: malloc, calloc, realloc and the aligned forms, which is also every
// operator new of the program and of the modules it loads. Other threads'
// allocations (the framework's message thread, say) are not counted.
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

    private:
        long countAtStart;
    };
}
