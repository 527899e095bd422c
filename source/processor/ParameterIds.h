#pragma once

#include <array>

// The string IDs of the six automatable parameters, in the order a host lists
// them. Hosts store them in projects and automation (a VST3 host as numbers
// derived from them, an LV2 host in parameter IRIs), so they never change.
// The plug-in, its window and the command-line tools all name parameters
// through these.
namespace brassling::parameterIds
{
    inline constexpr const char* input = "input";
    inline constexpr const char* gate = "gate";
    inline constexpr const char* brightness = "brightness";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* level = "level";
    inline constexpr const char* ensemble = "ensemble";

    inline constexpr std::array<const char*, 6> all { input, gate, brightness, mix, level, ensemble };
}
