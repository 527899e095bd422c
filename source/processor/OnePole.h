#pragma once

// One step of a one-pole smoother: the state moves by (target - state) x c.
inline float onePoleStep (float state, float target, float coefficient) noexcept
{
    return state + (target - state) * coefficient;
}
