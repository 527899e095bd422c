/*
 * Turns the command line into a RenderOptions value and produces the help and preset texts.
 * parseRenderOptions() makes one pass over the arguments, collecting options as it meets them and
 * setting other words aside as file names, which it counts and resolves afterwards. Presets are
 * expanded on the spot into the same ID and text pairs that --set yields, so the renderer sees one
 * ordered list and needs no notion of presets. Malformed input throws a RenderError marked as a
 * usage error. Parameter IDs and values are not checked here, since that takes the loaded plug-in.
 */
#include "RenderOptions.h"

#include "InstalledModule.h"
#include "PluginHosting.h"
#include "presets/FactoryPresets.h"

namespace brassling::tools
{
    namespace
    {
        // Digits alone are allowed, so signs, spaces and decimals are refused. The limit of nine
        // digits keeps the largest value, 999999999, within an int. Zero passes; the caller checks
        // the range.
        int parseWholeNumber (const juce::String& text, const juce::String& option)
        {
            if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 9)
                throw RenderError (option + " needs a whole number, not \"" + text + "\"", true);

            return text.getIntValue();
        }

        std::pair<juce::String, juce::String> parseSetting (const juce::String& text)
        {
            const auto equals = text.indexOfChar ('=');

            // indexOfChar() gives -1 without a "=" and 0 when the ID is missing, so one comparison
            // covers both. "mix=" has its "=" at 3, the last of 4 characters, and is refused for
            // lacking a value.
            if (equals <= 0 || equals == text.length() - 1)
                throw RenderError ("--set needs ID=VALUE, for example --set mix=70, not \"" + text + "\"", true);

            // The split is at the first "=", so a further one stays part of the value.
            return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
        }

        juce::String presetNames()
        {
            juce::StringArray names;

            for (const auto& preset : factoryPresets::all)
                names.add (preset.name);

            return names.joinIntoString (", ");
        }

        // A factory preset's six values, as settings in the order hosts list
        // the parameters; later --set options change them.
        void addPresetSettings (RenderOptions& options, const juce::String& name)
        {
            for (const auto& preset : factoryPresets::all)
            {
                if (! name.equalsIgnoreCase (preset.name))
                    continue;

                // The values go to the end of the list, and the renderer lets later entries win.
                // "--preset X --set mix=70" therefore ends with a mix of 70, while "--set mix=70
                // --preset X" ends with the preset's own mix.
                for (const auto* id : parameterIds::all)
                {
                    float value = 0.0f;
                    factoryPresets::valueOf (preset, id, value);
                    // Stored as text, because settings hold what a user would have typed and are
                    // converted only once the plug-in's parameter is known.
                    options.settings.emplace_back (id, juce::String (value));
                }

                return;
            }

            // Reached when no name matched, as a match returns from inside the loop.
            throw RenderError ("unknown preset \"" + name + "\" (presets: " + presetNames() + "; see --list-presets)", true);
        }
    }

    RenderOptions parseRenderOptions (const juce::StringArray& arguments)
    {
        RenderOptions options;
        juce::StringArray files;

        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];

            // Takes the next argument as the option's value and moves i onto it, so the loop does
            // not read it again as an option or a file. It must be called once per option that has
            // a value. The word is taken whatever it looks like: after --plugin, even "--help" is
            // a path.
            const auto valueOf = [&]() -> juce::String {
                if (i + 1 >= arguments.size())
                    throw RenderError (argument + " needs a value", true);

                return arguments[++i];
            };

            if (argument == "--help" || argument == "-h")
                options.showHelp = true;
            else if (argument == "--set")
                options.settings.push_back (parseSetting (valueOf()));
            else if (argument == "--preset")
                addPresetSettings (options, valueOf());
            else if (argument == "--list-presets")
                options.listPresets = true;
            else if (argument == "--plugin")
                options.plugin = hosting::resolveUserPath (valueOf());
            else if (argument == "--block-size")
            {
                // argument still names the option here, although valueOf() has moved i on, because
                // the reference was bound to the earlier element.
                options.blockSize = parseWholeNumber (valueOf(), argument);

                // Catches the zero that parseWholeNumber() lets through. The upper limit also
                // bounds the buffer the renderer allocates.
                if (options.blockSize < 1 || options.blockSize > maximumBlockSize)
                    throw RenderError ("--block-size must lie between 1 and " + juce::String (maximumBlockSize), true);
            }
            else if (argument == "--bits")
            {
                options.bitDepth = parseWholeNumber (valueOf(), argument);

                // Whether the output format can store this depth is settled later, when the
                // renderer looks up the format by the file's extension.
                if (options.bitDepth != 16 && options.bitDepth != 24 && options.bitDepth != 32)
                    throw RenderError ("--bits must be 16, 24 or 32 (32-bit float)", true);
            }
            else if (argument == "--no-tail")
                options.renderTail = false;
            else if (argument.startsWith ("-") && argument != "-")
                throw RenderError ("unknown option " + argument + " (see --help)", true);
            else
                files.add (argument);
        }

        // Comes before the file count, so "--help" works without file names. The loop has already
        // seen all the arguments, so a malformed option still throws even when help was asked for.
        if (options.showHelp || options.listPresets)
            return options;

        // Files and options may be mixed freely; among the files, the first is the input and the
        // second the output. A lone "-" counts as a file name.
        if (files.size() != 2)
            throw RenderError ("expected an input file and an output file (see --help)", true);

        options.input = hosting::resolveUserPath (files[0]);
        options.output = hosting::resolveUserPath (files[1]);
        return options;
    }

    juce::String renderUsage()
    {
        // The values are put in afterwards, so that the text reads as one
        // block of lines here.
        const juce::String text = "usage: brassling-render [options] INPUT OUTPUT\n"
                                  "\n"
                                  "Renders INPUT (WAV, AIFF or FLAC; mono or stereo) through the Brassling Guitar\n"
                                  "VST3 module, hosted as a DAW hosts it, into OUTPUT. The sample rate and the\n"
                                  "channel count are the input's. The output format follows OUTPUT's extension\n"
                                  "(.wav, .aif, .aiff or .flac); OUTPUT is replaced only when the render succeeds.\n"
                                  "\n"
                                  "  --preset NAME     start from a factory preset (any letter case; --list-presets\n"
                                  "                    names them); a --set after it changes one value on top\n"
                                  "  --set ID=VALUE    set a parameter by its ID, in its own units; repeatable:\n"
                                  "                    input (dB, -12..30)      gate (dB, -80..-20)\n"
                                  "                    brightness (0..1)        mix (%, 0..100)\n"
                                  "                    level (dB, -36..6)       ensemble (on/off or 1/0)\n"
                                  "  --block-size N    samples per processing block, 1..{largest block} (default 512)\n"
                                  "  --bits N          16, 24 or 32 (32-bit float, WAV only); default 24\n"
                                  "  --no-tail         stop at the input's end; by default the render runs on for\n"
                                  "                    the plug-in's tail (0.5 s), so the last note's release is kept\n"
                                  "  --plugin PATH     the .vst3 bundle to use; by default the first \"{bundle name}\"\n"
                                  "                    in {module search}\n"
                                  "  --list-presets    the factory presets, with what each is for\n"
                                  "  --help            this text\n"
                                  "\n"
                                  "Example: brassling-render --set mix=70 --set ensemble=on guitar.wav brass.wav\n"
                                  "         brassling-render --preset \"brass section\" --set mix=80 guitar.wav brass.wav\n";

        // The placeholders must match the text above letter for letter, since replace() leaves an
        // unmatched one in the help as it is. The folders come from the list the search itself
        // uses, so the help differs by platform.
        return text.replace ("{largest block}", juce::String (maximumBlockSize))
            .replace ("{bundle name}", moduleBundleName)
            .replace ("{module search}", describeModuleSearch());
    }

    juce::String describePresets()
    {
        juce::String text;

        // Names are padded to 18 characters to line the descriptions up: a name of 13 gets 5
        // spaces. One of 18 or more gets none and would run into its description.
        for (const auto& preset : factoryPresets::all)
            text << juce::String (preset.name).paddedRight (' ', 18) << preset.description << "\n";

        return text;
    }
}
