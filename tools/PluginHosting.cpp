/*
 * Turns a path typed by a user into a file, and a VST3 bundle into a running plug-in instance.
 * loadPlugin() goes from cheap checks to costly ones and returns early at the first that fails,
 * with a null instance and the reason in error; callers test the instance.
 */
#include "PluginHosting.h"

namespace brassling::hosting
{
    juce::File resolveUserPath (const juce::String& path)
    {
        // The shell leaves "~" alone in some positions, such as inside quotes. "~/a.wav" becomes
        // "a.wav" under the home folder, and a bare "~" leaves an empty remainder, meaning the
        // home folder itself.
        if (path == "~" || path.startsWith ("~/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .getChildFile (path.substring (2));

        // An absolute path comes back unchanged, since getChildFile() does not append those.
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

        if (! format.fileMightContainThisPluginType (bundle.getFullPathName()))
        {
            error = "not a VST3 module (a .vst3 bundle): " + bundle.getFullPathName();
            return hosted;
        }

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            error = "the VST3 module holds no loadable effect: " + bundle.getFullPathName();
            return hosted;
        }

        // A module can list several types; the first one is used.
        hosted.description = *types.getFirst();

        juce::String creationError;
        hosted.instance = format.createInstanceFromDescription (hosted.description, sampleRate, blockSize, creationError);

        if (hosted.instance == nullptr)
            error = "could not create \"" + hosted.description.name + "\" from " + bundle.getFullPathName()
                    + (creationError.isNotEmpty() ? ": " + creationError : juce::String());

        return hosted;
    }
}
