#pragma once

// Which vector instructions the engine's inner loops use. Both sets give the
// same bits, lane by lane; best is AVX where the processor has it and the
// processor's baseline elsewhere (SSE2 on x86-64, NEON on 64-bit ARM, through
// the compiler's vector types). Never fused multiply-add.
//
// This is the engine's one processor-specific file: the rest of the engine
// marks its AVX variants with BRASSLING_AVX_VARIANT and asks useAvx().
enum class VectorInstructions
{
    best,
    baseline,
    avx // only on a processor that has it
};

#if defined(__x86_64__) || defined(__i386__)

// The AVX variant of a function: the same source compiled for AVX.
#define BRASSLING_AVX_VARIANT __attribute__ ((target ("avx")))

// Decided once, when the plug-in is loaded; the audio thread only reads it.
inline const bool processorHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

#else

// No AVX elsewhere: the "AVX variant" is one more baseline compilation,
// which best never chooses.
#define BRASSLING_AVX_VARIANT

inline constexpr bool processorHasAvx = false;

#endif

inline bool useAvx (VectorInstructions instructions) noexcept
{
    return instructions == VectorInstructions::avx || (instructions == VectorInstructions::best && processorHasAvx);
}
