// brassling-desktop-icon: draws the app's desktop icon, the trumpet of the
// plug-in's window on its background, as square PNG files for the hicolor
// icon theme. Run at build time; the package ships what it writes.
//
//   brassling-desktop-icon OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/brassling-guitar.png for each size.

#include "editor/TrumpetIcon.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    constexpr int smallestSize = 16, largestSize = 1024;

    juce::Image drawIcon (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        const auto square = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (size), static_cast<float> (size));
        g.setColour (brassling::trumpetIcon::faceColour);
        g.fillRoundedRectangle (square, static_cast<float> (size) * 0.18f);

        // The trumpet's area of the face, centred in the square with a margin.
        const auto target = square.reduced (static_cast<float> (size) * 0.1f);
        g.addTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .getTransformToFit (brassling::trumpetIcon::area(), target));
        g.setColour (brassling::trumpetIcon::brassColour);
        brassling::trumpetIcon::paint (g);
        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream) && stream.getStatus().wasOk();
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: brassling-desktop-icon OUTPUT_FOLDER SIZE...\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (int i = 2; i < argc; ++i)
    {
        const auto text = juce::String (argv[i]);
        const auto size = text.getIntValue();

        if (! text.containsOnly ("0123456789") || size < smallestSize || size > largestSize)
        {
            std::cerr << "brassling-desktop-icon: a size is a whole number from 16 to 1024, not " << argv[i] << "\n";
            return 2;
        }

        const auto file = folder.getChildFile (text + "x" + text + "/apps/brassling-guitar.png");

        if (! writePng (drawIcon (size), file))
        {
            std::cerr << "brassling-desktop-icon: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
