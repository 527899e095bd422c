// brassling-lv2-description: writes the LV2 bundle's data files beside its
// module, from the processor the module runs.
//
//   brassling-lv2-description BUNDLE-FOLDER URI MINOR MICRO BINARY-NAME

#include "Lv2Description.h"
#include "processor/BrasslingGuitar.h"

#include <iostream>

namespace
{
    bool write (const juce::File& file, const juce::String& text)
    {
        if (file.replaceWithText (text, false, false, "\n"))
            return true;

        std::cerr << "brassling-lv2-description: cannot write " << file.getFullPathName() << '\n';
        return false;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 6)
    {
        std::cerr << "usage: brassling-lv2-description BUNDLE-FOLDER URI MINOR MICRO BINARY-NAME\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    BrasslingGuitar processor;

    const brassling::lv2::Identity identity { argv[2], JucePlugin_Name, JucePlugin_Manufacturer, JucePlugin_VersionString,
                                              juce::String (argv[3]).getIntValue(), juce::String (argv[4]).getIntValue(), argv[5] };
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    const auto written = write (bundle.getChildFile ("manifest.ttl"), brassling::lv2::manifestTtl (identity))
                         && write (bundle.getChildFile ("dsp.ttl"), brassling::lv2::dspTtl (identity, processor))
                         && write (bundle.getChildFile ("ui.ttl"), brassling::lv2::uiTtl (identity))
                         && write (bundle.getChildFile ("presets.ttl"), brassling::lv2::presetsTtl (identity));
    return written ? 0 : 1;
}
