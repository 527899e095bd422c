#include "editor/GuitarEditor.h"
#include "processor/BrasslingGuitar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

// Writes a picture of the plug-in's window as a host shows it, with the
// readout showing a sounding A4:
//     editor_screenshot <output.png> [scale]
// The optional whole-number scale enlarges the picture for close inspection.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor_screenshot <output.png> [scale]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto scale = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 1;
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    BrasslingGuitar processor;
    processor.trackedHz.store (440.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    juce::Image image (juce::Image::RGB, editor->getWidth() * scale, editor->getHeight() * scale, true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        editor->paintEntireComponent (g, true);
    }

    output.deleteFile();
    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
