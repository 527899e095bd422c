#pragma once

#include "BrasslingGuitar.h"
#include "VectorInstructions.h"

#include <cmath>

// The voice bank several samples at a time, named for the vector lanes the
// samples run in (VoiceBank.cpp implements it, and the one-sample renderVoices
// on top of it). Each sample is computed with
// exactly the operations of the one-sample voice bank; consecutive samples
// simply run side by side in the lanes of the vector registers, which keeps
// the harmonic loop free of spills and scalar leftovers.

// What one sample of the voice bank needs besides the formant weights.
struct VoiceBankFrame
{
    double pitchHz;
    float envelope;
    float brightness;
    float ensembleAmount;
    double phase[BrasslingGuitar::numVoices]; // each voice's phase before this sample's advance
};

// The number of samples rendered side by side.
constexpr int voiceBankLanes = 4;

// Renders voiceBankLanes frames at once, with the same formant weights and
// sample rate. The phases in the frames are read, not advanced.
void renderVoiceFrames (const double (&formantWeight)[BrasslingGuitar::numVoices][BrasslingGuitar::numHarmonics],
                        double sampleRate, const VoiceBankFrame (&frames)[voiceBankLanes],
                        BrasslingGuitar::StereoSample (&out)[voiceBankLanes],
                        VectorInstructions instructions = VectorInstructions::best) noexcept BRASSLING_NONBLOCKING;

// next - floor (next). A phase moves by less than a cycle per sample, so next
// is almost always in (0, 2), where floor is exactly 0 or 1; the baseline
// instruction set has no rounding instruction and spells floor out at length.
inline double wrapPhase (double next) noexcept
{
    if (next > 0.0 && next < 2.0)
        return next - (next >= 1.0 ? 1.0 : 0.0);

    return next - std::floor (next);
}

// Moves every voice's phase on by one sample at a pitch: phase + f / fs, wrapped to [0, 1).
inline void advanceVoicePhases (double (&phase)[BrasslingGuitar::numVoices], double pitchHz, double sampleRate) noexcept
{
    for (int voice = 0; voice < BrasslingGuitar::numVoices; ++voice)
    {
        const double voiceHz = pitchHz * BrasslingGuitar::ensembleDetune[voice];
        phase[voice] = wrapPhase (phase[voice] + voiceHz / sampleRate);
    }
}
