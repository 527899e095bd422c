#pragma once

#include "../processor/ParameterIds.h"

#include <cstddef>
#include <cstdint>

// The LV2 plug-in's ports, by index. The first nine are the ports of the
// first release, at their indices and with their symbols: hosts keep a
// plug-in's URI in their sessions, and a plug-in that keeps its URI keeps
// every port it had. The six settings and the sounded pitch come after them.
// The plug-in, its window and its description (dsp.ttl) all number ports
// through these.
namespace brassling::lv2Ports
{
    inline constexpr uint32_t audioIn1 = 0;
    inline constexpr uint32_t audioIn2 = 1;
    inline constexpr uint32_t audioOut1 = 2;
    inline constexpr uint32_t audioOut2 = 3;
    inline constexpr uint32_t eventsIn = 4;
    inline constexpr uint32_t eventsOut = 5;
    inline constexpr uint32_t latency = 6;
    inline constexpr uint32_t freeWheeling = 7;
    inline constexpr uint32_t enabled = 8;

    // One control input per parameter, in the order hosts list parameters;
    // its symbol is the parameter's ID.
    inline constexpr uint32_t firstSetting = 9;
    inline constexpr size_t numSettings = parameterIds::all.size();

    // The pitch being sounded, in Hz, 0 when no note sounds: what the
    // window's readout shows.
    inline constexpr uint32_t pitch = firstSetting + static_cast<uint32_t> (numSettings);

    inline constexpr uint32_t count = pitch + 1;

    inline constexpr uint32_t ofSetting (size_t setting) { return firstSetting + static_cast<uint32_t> (setting); }
    inline constexpr bool isSetting (uint32_t port) { return port >= firstSetting && port < pitch; }
    inline constexpr size_t settingOf (uint32_t port) { return port - firstSetting; }
}
