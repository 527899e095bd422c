#include "Lv2Description.h"

#include "Lv2Ports.h"
#include "presets/FactoryPresets.h"
#include "processor/PitchTracker.h"

namespace brassling::lv2
{
    namespace
    {
        const juce::String prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                      "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                      "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                      "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                      "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                      "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                      "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                      "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                      "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                      "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                      "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                      "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                      "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                      "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n";

        juce::String quoted (const juce::String& text)
        {
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
        }

        // A decimal, so that every reader takes it as a float (a preset's
        // port value reaches the host as a float atom).
        juce::String number (float value)
        {
            const auto text = juce::String (value);
            return text.containsAnyOf (".eE") ? text : text + ".0";
        }

        juce::String iri (const juce::String& uri) { return "<" + uri + ">"; }

        // The unit a setting's value is in, where LV2's units extension has one.
        juce::String unitOf (const char* id)
        {
            namespace ids = parameterIds;
            const juce::String name (id);

            if (name == ids::input || name == ids::gate || name == ids::level)
                return "units:db";

            return name == ids::mix ? "units:pc" : juce::String();
        }

        juce::String audioPort (const juce::String& pluginUri, uint32_t index, bool isInput, int channel)
        {
            const juce::String side = isInput ? "in" : "out";
            return juce::String ("\t\ta lv2:") + (isInput ? "InputPort" : "OutputPort") + " , lv2:AudioPort ;\n"
                   + "\t\tlv2:index " + juce::String (index) + " ;\n"
                   + "\t\tlv2:symbol \"audio_" + side + "_" + juce::String (channel + 1) + "\" ;\n"
                   + "\t\tlv2:name \"Audio " + (isInput ? "In " : "Out ") + juce::String (channel + 1) + "\" ;\n"
                   + "\t\tpg:group <" + pluginUri + (isInput ? ":input_group_1" : ":output_group_1") + "> ;\n"
                   + "\t\tlv2:designation pg:" + (channel == 0 ? "left" : "right") + " ;\n";
        }

        // The event ports of the first release, kept for hosts that connect
        // them: they carry nothing now.
        juce::String eventPort (uint32_t index, bool isInput)
        {
            return juce::String ("\t\ta lv2:") + (isInput ? "InputPort" : "OutputPort") + " , atom:AtomPort ;\n"
                   + "\t\tatom:bufferType atom:Sequence ;\n"
                   + "\t\tlv2:index " + juce::String (index) + " ;\n"
                   + "\t\tlv2:symbol \"" + (isInput ? "in" : "out") + "\" ;\n"
                   + "\t\tlv2:name \"" + (isInput ? "In" : "Out") + "\" ;\n"
                   + "\t\tlv2:portProperty lv2:connectionOptional , pprop:notOnGUI ;\n";
        }

        juce::String hostSwitchPort (uint32_t index, const char* symbol, const char* name, const char* designation, float defaultValue)
        {
            return juce::String ("\t\ta lv2:InputPort , lv2:ControlPort ;\n")
                   + "\t\tlv2:index " + juce::String (index) + " ;\n"
                   + "\t\tlv2:symbol \"" + symbol + "\" ;\n"
                   + "\t\tlv2:name \"" + name + "\" ;\n"
                   + "\t\tlv2:designation lv2:" + designation + " ;\n"
                   + "\t\tlv2:default " + number (defaultValue) + " ;\n"
                   + "\t\tlv2:minimum 0.0 ;\n"
                   + "\t\tlv2:maximum 1.0 ;\n"
                   + "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
        }

        // A setting: its parameter's ID as the symbol, its name, default and
        // range; optional to connect, as every port added after the first
        // release must be.
        juce::String settingPort (size_t setting, const juce::RangedAudioParameter& parameter)
        {
            const auto& range = parameter.getNormalisableRange();
            auto text = juce::String ("\t\ta lv2:InputPort , lv2:ControlPort ;\n")
                        + "\t\tlv2:index " + juce::String (lv2Ports::ofSetting (setting)) + " ;\n"
                        + "\t\tlv2:symbol \"" + parameter.getParameterID() + "\" ;\n"
                        + "\t\tlv2:name " + quoted (parameter.getName (1024)) + " ;\n"
                        + "\t\tlv2:default " + number (parameter.convertFrom0to1 (parameter.getDefaultValue())) + " ;\n"
                        + "\t\tlv2:minimum " + number (range.start) + " ;\n"
                        + "\t\tlv2:maximum " + number (range.end) + " ;\n";

            if (parameter.isBoolean())
                return text + "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional ;\n";

            const auto unit = unitOf (parameterIds::all[setting]);

            if (unit.isNotEmpty())
                text << "\t\tunits:unit " << unit << " ;\n";

            return text + "\t\tlv2:portProperty lv2:connectionOptional ;\n";
        }

        juce::String pitchPort()
        {
            return juce::String ("\t\ta lv2:OutputPort , lv2:ControlPort ;\n")
                   + "\t\tlv2:index " + juce::String (lv2Ports::pitch) + " ;\n"
                   + "\t\tlv2:symbol \"pitch\" ;\n"
                   + "\t\tlv2:name \"Pitch\" ;\n"
                   + "\t\tlv2:default 0.0 ;\n"
                   + "\t\tlv2:minimum 0.0 ;\n"
                   + "\t\tlv2:maximum " + number (static_cast<float> (PitchTracker::highestPitchHz)) + " ;\n"
                   + "\t\tunits:unit units:hz ;\n"
                   + "\t\tlv2:portProperty lv2:connectionOptional ;\n";
        }

        juce::String ports (const juce::String& pluginUri, juce::AudioProcessor& processor)
        {
            namespace p = lv2Ports;
            juce::StringArray all { audioPort (pluginUri, p::audioIn1, true, 0), audioPort (pluginUri, p::audioIn2, true, 1),
                                    audioPort (pluginUri, p::audioOut1, false, 0), audioPort (pluginUri, p::audioOut2, false, 1),
                                    eventPort (p::eventsIn, true), eventPort (p::eventsOut, false),
                                    juce::String ("\t\ta lv2:OutputPort , lv2:ControlPort ;\n")
                                        + "\t\tlv2:index " + juce::String (p::latency) + " ;\n"
                                        + "\t\tlv2:symbol \"latency\" ;\n"
                                        + "\t\tlv2:name \"Latency\" ;\n"
                                        + "\t\tlv2:designation lv2:latency ;\n"
                                        + "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                                        + "\t\tunits:unit units:frame ;\n",
                                    hostSwitchPort (p::freeWheeling, "freeWheeling", "Free Wheeling", "freeWheeling", 0.0f),
                                    hostSwitchPort (p::enabled, "enabled", "Enabled", "enabled", 1.0f) };

            for (size_t i = 0; i < p::numSettings; ++i)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)]);
                jassert (parameter != nullptr && parameter->getParameterID() == parameterIds::all[i]);
                all.add (settingPort (i, *parameter));
            }

            all.add (pitchPort());
            return "\tlv2:port [\n" + all.joinIntoString ("\t] , [\n") + "\t] ;\n";
        }

        juce::String busGroup (const juce::String& pluginUri, const char* symbol, const char* kind, const juce::String& name)
        {
            return iri (pluginUri + ":" + symbol) + "\n\ta pg:" + kind + " ;\n\tlv2:name " + quoted (name)
                   + " ;\n\tlv2:symbol \"" + symbol + "\" .\n\n";
        }

        juce::String slug (const juce::String& name)
        {
            return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").trim().replace (" ", "-");
        }
    }

    juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName)
    {
        return pluginUri + ":preset-" + slug (presetName);
    }

    juce::String manifestTtl (const Identity& identity)
    {
        // The version is in the manifest, where hosts that find two versions
        // of the plug-in read it to pick the newer.
        auto text = prefixes + "\n" + iri (identity.uri) + "\n"
                    + "\ta lv2:Plugin ;\n"
                    + "\tlv2:binary <" + juce::URL::addEscapeChars (identity.binary, false) + "> ;\n"
                    + "\tlv2:minorVersion " + juce::String (identity.minorVersion) + " ;\n"
                    + "\tlv2:microVersion " + juce::String (identity.microVersion) + " ;\n"
                    + "\trdfs:seeAlso <dsp.ttl> .\n\n"
                    + iri (identity.uri + ":UI") + "\n"
                    + "\ta ui:X11UI ;\n"
                    + "\tlv2:binary <" + juce::URL::addEscapeChars (identity.binary, false) + "> ;\n"
                    + "\trdfs:seeAlso <ui.ttl> .\n";

        for (const auto& preset : factoryPresets::all)
            text << "\n"
                 << iri (presetUri (identity.uri, preset.name)) << "\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo " << iri (identity.uri) << " ;\n"
                 << "\trdfs:label " << quoted (preset.name) << " ;\n"
                 << "\trdfs:seeAlso <presets.ttl> .\n";

        return text;
    }

    juce::String dspTtl (const Identity& identity, juce::AudioProcessor& processor)
    {
        return prefixes + "\n"
               + busGroup (identity.uri, "input_group_1", "InputGroup", processor.getBus (true, 0)->getName())
               + busGroup (identity.uri, "output_group_1", "OutputGroup", processor.getBus (false, 0)->getName())
               + iri (identity.uri) + "\n"
               + "\ta lv2:Plugin , lv2:PitchPlugin , doap:Project ;\n"
               + "\tdoap:name " + quoted (identity.name) + " ;\n"
               + "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name " + quoted (identity.vendor) + " ;\n\t] ;\n"
               + "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " + quoted (identity.release) + " ;\n\t] ;\n"
               + "\tui:ui " + iri (identity.uri + ":UI") + " ;\n"
               + "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
               + "\tlv2:requiredFeature urid:map , opts:options , bufs:boundedBlockLength ;\n"
               + "\topts:supportedOption bufs:maxBlockLength ;\n"
               + "\tlv2:extensionData state:interface ;\n"
               + "\tpg:mainInput " + iri (identity.uri + ":input_group_1") + " ;\n"
               + "\tpg:mainOutput " + iri (identity.uri + ":output_group_1") + " ;\n"
               + ports (identity.uri, processor) + "\t.\n\n"
               + iri (identity.uri + ":StateString") + "\n"
               + "\ta rdf:Property ;\n"
               + "\trdfs:label \"Plug-in state\" ;\n"
               + "\trdfs:range atom:String .\n";
    }

    juce::String uiTtl (const Identity& identity)
    {
        return prefixes + "\n" + iri (identity.uri + ":UI") + "\n"
               + "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
               + "\tlv2:optionalFeature ui:resize , ui:noUserResize ;\n"
               + "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    }

    // Each preset is its six port values; a host that loads one sets the
    // ports, and its controls show the preset's values.
    juce::String presetsTtl (const Identity& identity)
    {
        auto text = prefixes;

        for (const auto& preset : factoryPresets::all)
        {
            text << "\n"
                 << iri (presetUri (identity.uri, preset.name)) << "\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo " << iri (identity.uri) << " ;\n"
                 << "\trdfs:label " << quoted (preset.name) << " ;\n"
                 << "\trdfs:comment " << quoted (preset.description) << " ;\n"
                 << "\tlv2:port";

            juce::StringArray values;

            for (const auto* id : parameterIds::all)
            {
                float value = 0.0f;
                factoryPresets::valueOf (preset, id, value);
                values.add (juce::String (" [\n\t\tlv2:symbol \"") + id + "\" ;\n\t\tpset:value " + number (value) + "\n\t]");
            }

            text << values.joinIntoString (" ,") << " .\n";
        }

        return text;
    }
}
