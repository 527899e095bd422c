#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

// The six parameters as hosts know them, in the order a host lists them.
// Written out here rather than taken from the plug-in's sources: hosts have
// the IDs stored in projects and automation, a VST3 host as the numbers below,
// so this table is the check that a change to the plug-in's own table cannot
// pass unnoticed. Every test that expects something of a parameter reads it
// from here.
namespace brassling::test
{
    struct ExpectedParameter
    {
        const char* id;
        std::uint32_t vst3Id; // the number a VST3 host stores for automation
        const char* name;
        float minimum, maximum, defaultValue;
        double normalisedDefault;
        const char* defaultText;
        bool isSwitch;
    };

    inline constexpr ExpectedParameter expectedParameters[] = {
        { "input", 100358090u, "Input (dB)", -12.0f, 30.0f, 6.0f, 0.428571, "6.00", false },
        { "gate", 3165387u, "Gate (dB)", -80.0f, -20.0f, -55.0f, 0.416667, "-55.00", false },
        { "brightness", 648162385u, "Brilliance", 0.0f, 1.0f, 0.65f, 0.65, "0.65", false },
        { "mix", 108124u, "Mix (%)", 0.0f, 100.0f, 100.0f, 1.0, "100.00", false },
        { "level", 102865796u, "Level (dB)", -36.0f, 6.0f, -6.0f, 0.714286, "-6.00", false },
        { "ensemble", 12830985u, "Trumpet ensemble", 0.0f, 1.0f, 0.0f, 0.0, "Off", true },
    };

    inline constexpr int numExpectedParameters = static_cast<int> (std::size (expectedParameters));

    // The five knobs' parameters come first, the ensemble switch last.
    inline constexpr int numExpectedKnobs = numExpectedParameters - 1;

    // The ID is taken by value: a reference to a temporary string would make
    // GCC 14 think the returned row refers into it (-Wdangling-reference).
    inline const ExpectedParameter& expectedParameter (std::string_view id)
    {
        for (const auto& parameter : expectedParameters)
            if (id == parameter.id)
                return parameter;

        throw std::invalid_argument ("no parameter " + std::string (id));
    }
}
