/*
 * Builds an ordered list of platform folders and looks in them for the plug-in bundle.
 * moduleSearchFolders() is the single source of that list: findInstalledModule() walks it, and
 * describeModuleSearch() turns the same entries into prose, so messages and help text name the
 * folders really searched. Nothing is cached; each call builds the list afresh.
 */
#include "InstalledModule.h"

namespace brassling::tools
{
#if ! JUCE_WINDOWS
    namespace
    {
        juce::File homeFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        }
    }
#endif

    std::vector<ModuleFolder> moduleSearchFolders()
    {
#if JUCE_WINDOWS
        // The one folder the VST3 standard names on Windows, then the
        // program's own folder, for a zip unpacked anywhere.
        auto commonFiles = juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", {});

        // The variable can be unset in a stripped-down environment; the usual location is then put
        // together from the applications folder.
        if (commonFiles.isEmpty())
            commonFiles = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                              .getChildFile ("Common Files")
                              .getFullPathName();

        const auto vst3 = juce::File (commonFiles).getChildFile ("VST3");
        const auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

        return { { vst3, vst3.getFullPathName() },
                 { programFolder, programFolder.getFullPathName() } };
#elif JUCE_MAC
        return { { homeFolder().getChildFile ("Library/Audio/Plug-Ins/VST3"), "~/Library/Audio/Plug-Ins/VST3" },
                 { juce::File ("/Library/Audio/Plug-Ins/VST3"), "/Library/Audio/Plug-Ins/VST3" } };
#else
        // The per-user folder first, so a module a user installed for
        // themselves wins over the system's, as in the hosts.
        return { { homeFolder().getChildFile (".vst3"), "~/.vst3" },
                 { juce::File ("/usr/lib/vst3"), "/usr/lib/vst3" },
                 { juce::File ("/usr/local/lib/vst3"), "/usr/local/lib/vst3" } };
#endif
    }

    std::optional<InstalledModule> findInstalledModule()
    {
        for (const auto& place : moduleSearchFolders())
        {
            const auto bundle = place.folder.getChildFile (moduleBundleName);

            // exists() accepts a folder as well as a file, since a VST3 module can be either. The
            // first hit ends the search, so list order decides between duplicates.
            if (bundle.exists())
                return InstalledModule { bundle, place.shownAs };
        }

        return std::nullopt;
    }

    juce::String describeModuleSearch()
    {
        juce::StringArray names;

        for (const auto& place : moduleSearchFolders())
            names.add (place.shownAs);

        if (names.size() < 2)
            return names.joinIntoString ({});

        // A copy, because the entry is removed before the text is used. Three names A, B, C become
        // "A, B" and then "A, B or C".
        const auto last = names[names.size() - 1];
        names.remove (names.size() - 1);
        return names.joinIntoString (", ") + " or " + last;
    }

    juce::String noInstalledModuleMessage()
    {
        return juce::String ("no \"") + moduleBundleName + "\" in " + describeModuleSearch()
               + "; install the plug-in or name a module with --plugin";
    }
}
