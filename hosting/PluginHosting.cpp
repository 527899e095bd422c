/*
 * Turns a typed path into a file, and a VST3 bundle into a plug-in instance. loadPlugin checks in
 * order that the bundle exists, that the format accepts the module, that the scan finds a type and
 * that the instance is created. The first step to fail fills error and ends the load with a null
 * instance, so instance is what tells success from failure.
 */
#include "PluginHosting.h"

namespace brassling::hosting
{
    namespace
    {
        // The framework's Windows VST3 hosting loads the module with
        // LoadLibrary, which takes the DLL inside the bundle, not the bundle
        // folder that Linux and macOS hosts are handed.
        juce::File moduleFileToLoad (const juce::File& bundle)
        {
#if JUCE_WINDOWS
            if (bundle.isDirectory())
            {
                const auto binaries = bundle.getChildFile ("Contents").getChildFile ("x86_64-win");
                const auto sameName = binaries.getChildFile (bundle.getFileName());

                if (sameName.existsAsFile())
                    return sameName;

                // A renamed bundle folder no longer matches the file inside, so a lone .vst3 file
                // is taken whatever its name. With none or several there is no clear choice, and
                // the bundle path itself is returned.
                const auto found = binaries.findChildFiles (juce::File::findFiles, false, "*.vst3");

                if (found.size() == 1)
                    return found.getFirst();
            }
#endif

            return bundle;
        }
    }

    juce::File resolveUserPath (const juce::String& path)
    {
        // For "~/a" the substring is "a"; for "~" alone it is empty and the result is the home
        // folder itself.
        if (path == "~" || path.startsWith ("~/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                .getChildFile (path.substring (2));

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    HostedPlugin loadPlugin (const juce::File& bundle,
                             double sampleRate,
                             int blockSize,
                             juce::String& error)
    {
        HostedPlugin hosted;
        juce::VST3PluginFormat format;

        if (! bundle.exists())
        {
            error = "no VST3 module at " + bundle.getFullPathName();
            return hosted;
        }

        const auto module = moduleFileToLoad (bundle);

        if (! format.fileMightContainThisPluginType (module.getFullPathName()))
        {
            error = "not a VST3 module (a .vst3 bundle): " + bundle.getFullPathName();
            return hosted;
        }

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, module.getFullPathName());

        if (types.isEmpty())
        {
            error = "the VST3 module holds no loadable effect: " + bundle.getFullPathName();
            return hosted;
        }

        // Copied by value, because types owns the descriptions and deletes them on return.
        hosted.description = *types.getFirst();

        juce::String creationError;
        hosted.instance = format.createInstanceFromDescription (hosted.description, sampleRate, blockSize, creationError);

        if (hosted.instance == nullptr)
            error = "could not create \"" + hosted.description.name + "\" from " + bundle.getFullPathName()
                    + (creationError.isNotEmpty() ? ": " + creationError : juce::String());

        return hosted;
    }
}
