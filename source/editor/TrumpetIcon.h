#pragma once

#include <juce_graphics/juce_graphics.h>

// The trumpet on the editor's face, drawn in the current colour at its place
// in the 700 x 300 window. The desktop icon is drawn by the same code, so the
// app's icon is the window's trumpet.
namespace brassling::trumpetIcon
{
    inline const juce::Colour brassColour { 0xffd6a650 };
    inline const juce::Colour faceColour { 0xff18282b }; // the window's background

    // Everything the trumpet paints lies inside this area of the face.
    juce::Rectangle<float> area();

    void paint (juce::Graphics& g);
} // namespace brassling::trumpetIcon
