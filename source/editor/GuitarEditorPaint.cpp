#include "GuitarEditor.h"

#include "EditorGeometry.h"
#include "TrumpetIcon.h"

// The painted face: background, title and subtitle, the trumpet icon, the
// knob captions, the pitch readout and the footer hint. The knobs and the
// toggle are children and draw themselves on top.

namespace
{
const juce::Colour backgroundColour = trumpetIcon::faceColour;
const juce::Colour titleColour { 0xffffdea2 };
const juce::Colour brassColour = trumpetIcon::brassColour;
const juce::Colour footerColour { 0xffd2d8d1 };

// The framework's default typeface at the given height. (This framework
// version builds fonts straight from a height and style flags.)
juce::Font faceFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (height, styleFlags);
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

    // The captions and the readout below are in the trumpet's brass too.
    g.setColour (brassColour);
    trumpetIcon::paint (g);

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
