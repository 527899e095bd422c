#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Sets a smoother's target unless the new value equals the present target
// within a tolerance: absolute the smallest normal number, relative epsilon
// times the larger magnitude; non-finite values must match exactly. A pitch
// re-detected within that tolerance thus leaves a running glide alone.
//
// Why this exists: SmoothedValue::setTargetValue in the framework's version
// 7.0.5 restarts the ramp unless the new target equals the old one exactly,
// while newer versions of the framework skip it when the two are
// approximately equal, by the rule above. The engine keeps the tolerant rule
// whatever the framework. When the framework is upgraded to a version with
// that rule, this file goes and retarget() becomes setTargetValue().
template <typename FloatType>
bool approximatelyEqualTarget (FloatType a, FloatType b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const FloatType difference = std::abs (a - b);
    return difference <= std::numeric_limits<FloatType>::min()
           || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
}

template <typename FloatType>
void retarget (juce::SmoothedValue<FloatType>& smoother, FloatType value) noexcept
{
    if (! approximatelyEqualTarget (value, smoother.getTargetValue()))
        smoother.setTargetValue (value);
}
