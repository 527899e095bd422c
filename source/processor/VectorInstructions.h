#pragma once

// Which vector instructions the engine's inner loops use. Both sets give the
// same bits, lane by lane; best is AVX where the processor has it and the
// x86-64 baseline (SSE2) elsewhere. Never fused multiply-add.
enum class VectorInstructions
{
    best,
    baseline,
    avx // only on a processor that has it
};

// Decided once, when the plug-in is loaded; the audio thread only reads it.
inline const bool processorHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

inline bool useAvx (VectorInstructions instructions) noexcept
{
    return instructions == VectorInstructions::avx || (instructions == VectorInstructions::best && processorHasAvx);
}
