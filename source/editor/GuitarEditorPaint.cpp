#include "GuitarEditor.h"

#include "EditorGeometry.h"

// The painted face: background, title and subtitle, the trumpet icon, the
// knob captions, the pitch readout and the footer hint. The knobs and the
// toggle are children and draw themselves on top.

namespace
{
const juce::Colour backgroundColour { 0xff18282b };
const juce::Colour titleColour { 0xffffdea2 };
const juce::Colour brassColour { 0xffd6a650 };
const juce::Colour footerColour { 0xffd2d8d1 };

// The framework's default typeface at the given height. (This framework
// version builds fonts straight from a height and style flags.)
juce::Font faceFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (height, styleFlags);
}

// Bell and lead pipe as one closed outline: a 7-pixel pipe from x 576 to 621
// flaring into a bell whose mouth spans y 30 to 84 at x 665.
juce::Path trumpetBell()
{
    juce::Path bell;
    bell.startNewSubPath (576.0f, 54.0f);
    bell.lineTo (621.0f, 54.0f);
    bell.quadraticTo (647.0f, 48.0f, 665.0f, 30.0f);
    bell.lineTo (665.0f, 84.0f);
    bell.quadraticTo (647.0f, 64.0f, 621.0f, 61.0f);
    bell.lineTo (576.0f, 61.0f);
    bell.closeSubPath();
    return bell;
}
} // namespace

juce::String statusText (float hz)
{
    // NaN fails this comparison too, so it reads as no pitch.
    if (hz > 0.0f)
        return "Tracking " + juce::String (hz, 1) + " Hz";

    return "Listening for guitar";
}

void GuitarEditor::paint (juce::Graphics& g)
{
    using namespace editorGeometry;

    g.fillAll (backgroundColour);

    g.setColour (titleColour);
    g.setFont (faceFont (30.0f, juce::Font::bold));
    g.drawText ("Brassling", 26, 16, 470, 42, juce::Justification::centredLeft, true);
    g.setFont (faceFont (16.0f));
    g.drawText ("GUITAR  /  Play single-note lines", 28, 61, 500, 25, juce::Justification::centredLeft, true);

    const auto bell = trumpetBell();
    g.setColour (brassColour);
    g.fillPath (bell);
    g.drawRoundedRectangle (565.0f, 54.0f, 59.0f, 38.0f, 14.0f, 5.0f); // the tubing loop below the pipe

    for (int valve = 0; valve < 3; ++valve)
        g.fillRoundedRectangle (582.0f + 13.0f * static_cast<float> (valve), 45.0f, 4.0f, 31.0f, 2.0f);

    g.setFont (faceFont (14.0f));

    for (size_t i = 0; i < knobCaptions.size(); ++i)
        g.drawText (knobCaptions[i], columnX (static_cast<int> (i)), captionTop, columnWidth, captionHeight,
                    juce::Justification::centred, true);

    // One load: the whole readout shows one value even while the engine writes.
    g.drawText (statusText (trackedHzSource.load()), statusStrip.x, statusStrip.y, statusStrip.w, statusStrip.h,
                juce::Justification::centredRight, true);

    g.setColour (footerColour);
    g.drawText ("Use a clean guitar input. Mix blends in the original guitar.", 26, 268, 650, 20,
                juce::Justification::centredLeft, true);
}
