#pragma once

// The names hosts list for the six parameters, in the order they list them.
// The parameter layout gives them to the parameters, and the window's
// captions are these same names: written here once.
namespace brassling::parameterNames
{
    inline constexpr const char* input = "Input (dB)";
    inline constexpr const char* gate = "Gate (dB)";
    inline constexpr const char* brightness = "Brilliance";
    inline constexpr const char* mix = "Mix (%)";
    inline constexpr const char* level = "Level (dB)";
    inline constexpr const char* ensemble = "Trumpet ensemble";
}
