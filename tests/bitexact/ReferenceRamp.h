#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace brassling::test
{

    // A linear ramp the way the engine's smoothers move: a current value, a
    // target, a step, a countdown and a ramp length in steps. Written out here
    // instead of borrowed, so that the reference depends on nothing but the
    // arithmetic it states. The member names are the framework smoother's, so
    // that the reference reads like the engine it is compared with.
    template <typename Value>
    struct ReferenceRamp
    {
        Value current {};
        Value target {};
        Value step {};
        int countdown = 0;
        int lengthInSteps = 0;

        // The ramp length becomes floor (seconds x rate) steps, and the value
        // settles on its present target.
        void reset (double sampleRate, double seconds) noexcept
        {
            lengthInSteps = static_cast<int> (std::floor (seconds * sampleRate));
            setCurrentAndTargetValue (target);
        }

        void setCurrentAndTargetValue (Value value) noexcept
        {
            current = value;
            target = value;
            countdown = 0;
        }

        // A new target starts a ramp of the full length from wherever the value
        // is now, unless it is the present target within tolerance; with no
        // ramp length the value jumps.
        void setTargetValue (Value value) noexcept
        {
            if (isPresentTarget (value))
                return;

            if (lengthInSteps <= 0)
            {
                setCurrentAndTargetValue (value);
                return;
            }

            target = value;
            countdown = lengthInSteps;
            // The step is divided out in the value's own precision, and the last
            // step lands on the target itself rather than on the sum of steps.
            step = (target - current) / static_cast<Value> (countdown);
        }

        Value getNextValue() noexcept
        {
            if (countdown <= 0)
                return target;

            --countdown;
            current = countdown > 0 ? current + step : target;
            return current;
        }

        Value getCurrentValue() const noexcept { return current; }
        Value getTargetValue() const noexcept { return target; }
        bool isSmoothing() const noexcept { return countdown > 0; }

    private:
        // Equal within the smallest normal number, or within epsilon times the
        // larger magnitude; an infinity or NaN only when equal outright.
        bool isPresentTarget (Value value) const noexcept
        {
            if (! std::isfinite (value) || ! std::isfinite (target))
                return value == target;

            const Value gap = std::abs (value - target);
            const Value larger = std::max (std::abs (value), std::abs (target));
            return gap <= std::numeric_limits<Value>::min() || gap <= std::numeric_limits<Value>::epsilon() * larger;
        }
    };
} // namespace brassling::test
