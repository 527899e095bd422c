#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Where the command-line tools find "Brassling Guitar.vst3" when no --plugin
// is given: the folders VST3 hosts search on this system, in the order they
// search them. An installed tool never looks in the build folder it came from;
// the build's own tests name their module explicitly.
namespace brassling::tools
{
    struct ModuleFolder
    {
        juce::File folder;
        juce::String shownAs; // how the help text and the messages name it
    };

    struct InstalledModule
    {
        juce::File bundle;
        juce::String foundIn; // the shownAs of the folder it was found in
    };

    inline constexpr const char* moduleBundleName = "Brassling Guitar.vst3";

    // The search folders, in order.
    std::vector<ModuleFolder> moduleSearchFolders();

    // The first search folder that holds the module, if any does.
    std::optional<InstalledModule> findInstalledModule();

    // "A, B or C": the search folders for a help text or an error message.
    juce::String describeModuleSearch();

    // The one-line error for a search that found nothing.
    juce::String noInstalledModuleMessage();
}
