/*
 * Lets a caller address a hosted plug-in's parameters by string ID and set them from typed text.
 * findParameter hashes the wanted ID and compares it, as decimal text, with the IDs the instance
 * reports; describeParameterId goes the other way by hashing the known IDs until one matches.
 * normalisedValueFor has the parameter print both ends of its range, and from that reads the text
 * as a number or as a switch position. Text it cannot convert gives an empty optional and a reason
 * in error, which success leaves untouched.
 */
#include "HostedParameters.h"

#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdlib>

namespace brassling::hosting
{
    namespace
    {
        // The whole text must be one finite number: "7O" or "1e999" are not.
        std::optional<double> parseNumber (const juce::String& text)
        {
            const auto trimmed = text.trim();

            // Empty text would otherwise pass as 0: strtod consumes nothing, so end equals both
            // the start and the end of the string.
            if (trimmed.isEmpty())
                return std::nullopt;

            const auto utf8 = trimmed.toStdString();
            char* end = nullptr;
            const double value = std::strtod (utf8.c_str(), &end);

            // For "7O" strtod stops at the letter, so end falls short of the text's end; "1e999"
            // is consumed whole but overflows to infinity.
            if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
                return std::nullopt;

            return value;
        }

        juce::String describeValue (double value)
        {
            // 70 prints as "70.000000", loses its zeros to become "70." and then loses the point.
            // The point stops the first trim, so 100 keeps its own zeros.
            return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        }

        // The parameter's own texts at 0 and 1 name the two positions, matched without regard to
        // case; the digits 0 and 1 work whatever those texts are.
        std::optional<float> switchValueFor (const juce::AudioProcessorParameter& parameter,
                                             const juce::String& plainValue,
                                             juce::String& error)
        {
            const auto offText = parameter.getText (0.0f, 64);
            const auto onText = parameter.getText (1.0f, 64);
            const auto value = plainValue.trim();

            if (value == "0" || value.equalsIgnoreCase (offText))
                return 0.0f;

            if (value == "1" || value.equalsIgnoreCase (onText))
                return 1.0f;

            error = "value \"" + plainValue + "\" for \"" + describeParameterId (parameter)
                    + "\" is not a switch position (use " + offText.toLowerCase() + ", "
                    + onText.toLowerCase() + ", 0 or 1)";
            return std::nullopt;
        }
    }

    juce::uint32 vst3ParameterIdFor (const juce::String& parameterId)
    {
        // The wrapper hashes the ID and clears the top bit, since some hosts
        // mishandle parameter numbers that look negative.
        return static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
    }

    const juce::StringArray& brasslingParameterIds()
    {
        static const juce::StringArray ids (parameterIds::all.data(), static_cast<int> (parameterIds::all.size()));
        return ids;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                                  const juce::String& parameterId)
    {
        const auto wanted = juce::String (vst3ParameterIdFor (parameterId));

        for (auto* parameter : instance.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (withId->getParameterID() == wanted)
                    return parameter;

        return nullptr;
    }

    juce::String describeParameterId (const juce::AudioProcessorParameter& parameter)
    {
        const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);

        if (withId == nullptr)
            return juce::String (parameter.getParameterIndex());

        for (const auto& id : brasslingParameterIds())
            if (juce::String (vst3ParameterIdFor (id)) == withId->getParameterID())
                return id;

        return withId->getParameterID();
    }

    std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                             const juce::String& plainValue,
                                             juce::String& error)
    {
        // The ends of the range as the plug-in itself prints them. A
        // parameter whose ends are not numbers is a switch.
        const auto minimum = parseNumber (parameter.getText (0.0f, 64));
        const auto maximum = parseNumber (parameter.getText (1.0f, 64));

        if (! minimum || ! maximum)
            return switchValueFor (parameter, plainValue, error);

        const auto value = parseNumber (plainValue);
        const auto name = describeParameterId (parameter);

        if (! value)
        {
            error = "value \"" + plainValue + "\" for \"" + name + "\" is not a number";
            return std::nullopt;
        }

        // Both ends are allowed. They are put in order first, since a range may print its higher
        // end at normalised 0.
        if (*value < std::min (*minimum, *maximum) || *value > std::max (*minimum, *maximum))
        {
            error = "value " + describeValue (*value) + " for \"" + name + "\" is outside its range "
                    + describeValue (*minimum) + " to " + describeValue (*maximum);
            return std::nullopt;
        }

        // On a 0 to 100 range "70" reaches the plug-in as "70.000000", and its answer is the
        // normalised value.
        return parameter.getValueForText (juce::String (*value, 6));
    }
}
