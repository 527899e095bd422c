#pragma once

#include "PitchTracker.h"
#include "VectorInstructions.h"

// The detection of PitchTracker::analyse with a choice of vector
// instructions; every choice gives the same detectedHz to the bit.
void analysePitch (PitchTracker& tracker, VectorInstructions instructions) noexcept BRASSLING_NONBLOCKING;
