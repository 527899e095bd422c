#pragma once

#include "../processor/ParameterIds.h"

#include <array>
#include <cstring>
#include <utility>

// The factory presets: the one table every preset file is made from at build
// time (the VST3 .vstpreset files, the LV2 bundle's presets.ttl) and that the
// renderer's --preset reads. Each value is one of the parameter's own steps,
// so a preset loads as exactly these numbers.
namespace brassling::factoryPresets
{
    struct FactoryPreset
    {
        const char* name;        // what a host's preset browser lists; also the file name
        const char* description; // one line, for the README, --list-presets and the LV2 comment
        float input;             // dB
        float gate;              // dB
        float brightness;        // 0..1
        float mix;               // %
        float level;             // dB
        bool ensemble;
    };

    inline constexpr std::array<FactoryPreset, 6> all { {
        { "Solo Trumpet", "One bright horn in place of the guitar, centred.", 6.0f, -55.0f, 0.75f, 100.0f, -6.0f, false },
        { "Brass Section", "Three detuned horns spread left and right.", 6.0f, -55.0f, 0.65f, 100.0f, -8.0f, true },
        { "Muted Horn", "A dark, soft horn, as if the bell were covered.", 6.0f, -55.0f, 0.1f, 100.0f, -9.0f, false },
        { "Guitar and Horn", "Half guitar, half brass: the dry guitar stays at half level.", 6.0f, -55.0f, 0.65f, 50.0f, -6.0f, false },
        { "Driven Horn", "Pushed hard into the saturation for a raspy, dense edge.", 6.0f, -55.0f, 0.85f, 100.0f, 6.0f, false },
        { "Quiet Pickups", "More input gain and a lower gate, for weak or heavily compressed pickups.", 24.0f, -70.0f, 0.65f, 100.0f, -6.0f, false },
    } };

    // The preset's value of a parameter, by the parameter's ID; false when
    // the ID names no parameter.
    inline bool valueOf (const FactoryPreset& preset, const char* id, float& value)
    {
        namespace ids = parameterIds;

        const std::pair<const char*, float> values[] = {
            { ids::input, preset.input },
            { ids::gate, preset.gate },
            { ids::brightness, preset.brightness },
            { ids::mix, preset.mix },
            { ids::level, preset.level },
            { ids::ensemble, preset.ensemble ? 1.0f : 0.0f },
        };

        for (const auto& [parameterId, parameterValue] : values)
        {
            if (std::strcmp (parameterId, id) == 0)
            {
                value = parameterValue;
                return true;
            }
        }

        return false;
    }
}
