#include "Lv2PresetDescription.h"

namespace brassling::presets
{
    namespace
    {
        const juce::String prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                      "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                      "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                      "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                      "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

        // The wrapper's key for the state text (its plug-in URI, ":" and "StateString").
        juce::String stateKey (const juce::String& pluginUri) { return pluginUri + ":StateString"; }

        juce::String quoted (const juce::String& text)
        {
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
        }

        juce::String slug (const juce::String& name)
        {
            return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").trim().replace (" ", "-");
        }
    }

    juce::String lv2PresetUri (const juce::String& pluginUri, const juce::String& presetName)
    {
        return pluginUri + ":preset-" + slug (presetName);
    }

    juce::String describeLv2Presets (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets)
    {
        // The state key is defined once, as the state extension asks of a
        // property a preset uses.
        auto text = prefixes + "\n<" + stateKey (pluginUri) + ">\n"
                    + "\ta rdf:Property ;\n"
                    + "\trdfs:label \"Plug-in state\" ;\n"
                    + "\trdfs:range atom:String .\n";

        for (const auto& preset : presets)
        {
            text << "\n<" << lv2PresetUri (pluginUri, preset.name) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (preset.name) << " ;\n"
                 << "\trdfs:comment " << quoted (preset.description) << " ;\n"
                 << "\tstate:state [\n"
                 << "\t\t<" << stateKey (pluginUri) << "> " << quoted (preset.pluginState.toBase64Encoding()) << "\n"
                 << "\t] .\n";
        }

        return text;
    }

    juce::String describeLv2PresetsInManifest (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets)
    {
        juce::String text;

        for (const auto& preset : presets)
        {
            text << "\n<" << lv2PresetUri (pluginUri, preset.name) << ">\n"
                 << "\ta <http://lv2plug.in/ns/ext/presets#Preset> ;\n"
                 << "\t<http://lv2plug.in/ns/lv2core#appliesTo> <" << pluginUri << "> ;\n"
                 << "\t<http://www.w3.org/2000/01/rdf-schema#label> " << quoted (preset.name) << " ;\n"
                 << "\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <presets.ttl> .\n";
        }

        return text;
    }
}
