#pragma once

// Flush-to-zero (and, where the processor has it apart, denormals-are-zero)
// for the length of a block, as the engine renders; the caller's mode comes
// back afterwards. The one processor-specific piece of the reference model.

#if defined(__SSE__) || defined(_M_X64)
#include <pmmintrin.h>
#include <xmmintrin.h>

namespace brassling::test
{
    class DenormalsFlushed
    {
    public:
        DenormalsFlushed() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON); }
        ~DenormalsFlushed() { _mm_setcsr (saved); }

        DenormalsFlushed (const DenormalsFlushed&) = delete;
        DenormalsFlushed& operator= (const DenormalsFlushed&) = delete;

    private:
        const unsigned int saved;
    };
}

#elif defined(__aarch64__)

// FPCR bit 24 (FZ) flushes denormal inputs and results alike.
namespace brassling::test
{
    class DenormalsFlushed
    {
    public:
        DenormalsFlushed() noexcept : saved (__builtin_aarch64_get_fpcr()) { __builtin_aarch64_set_fpcr (saved | flushToZeroBit); }
        ~DenormalsFlushed() { __builtin_aarch64_set_fpcr (saved); }

        DenormalsFlushed (const DenormalsFlushed&) = delete;
        DenormalsFlushed& operator= (const DenormalsFlushed&) = delete;

    private:
        static constexpr unsigned int flushToZeroBit = 1u << 24;
        const unsigned int saved;
    };
}

#else
#error "DenormalsFlushed.h: no flush-to-zero control known for this processor"
#endif
