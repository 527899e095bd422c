#include "GuitarEditor.h"

#include "EditorGeometry.h"
#include "TrumpetIcon.h"

// The painted face: background, title and subtitle, the trumpet icon, the
// knob captions, the pitch readout and the footer hint. The knobs and the
// toggle are children and draw themselves on top.

namespace
{
    const juce::Colour backgroundColour = brassling::trumpetIcon::faceColour;
    const juce::Colour titleColour { 0xffffdea2 };
    const juce::Colour brassColour = brassling::trumpetIcon::brassColour;
    const juce::Colour footerColour { 0xffd2d8d1 };

    // The framework's default typeface at the given height. JUCE 7 builds a
    // font straight from a height and style flags; JUCE 8 deprecates that for
    // FontOptions, whose default metrics size text differently, so the legacy
    // metrics JUCE 7 sizes it by are asked for: the face is the same on both.
    juce::Font faceFont (float height, int styleFlags = juce::Font::plain)
    {
#if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, styleFlags)
                               .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
        return juce::Font (height, styleFlags);
#endif
    }

    void drawText (juce::Graphics& g, const juce::String& text, brassling::editorGeometry::Box box, juce::Justification justification)
    {
        g.drawText (text, box.x, box.y, box.w, box.h, justification, true);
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
    using namespace brassling::editorGeometry;

    g.fillAll (backgroundColour);

    g.setColour (titleColour);
    g.setFont (faceFont (titleTextHeight, juce::Font::bold));
    drawText (g, "Brassling", title, juce::Justification::centredLeft);
    g.setFont (faceFont (subtitleTextHeight));
    drawText (g, "GUITAR  /  Play single-note lines", subtitle, juce::Justification::centredLeft);

    // The captions and the readout below are in the trumpet's brass too.
    g.setColour (brassColour);
    brassling::trumpetIcon::paint (g);

    g.setFont (faceFont (captionTextHeight));

    for (size_t i = 0; i < knobs.size(); ++i)
        drawText (g, knobCaptions[i], { columnX (static_cast<int> (i)), captionTop, columnWidth, captionHeight },
                  juce::Justification::centred);

    // One load: the whole readout shows one value even while the engine writes.
    drawText (g, statusText (trackedHzSource.load()), statusStrip, juce::Justification::centredRight);

    g.setColour (footerColour);
    drawText (g, "Use a clean guitar input. Mix blends in the original guitar.", footer, juce::Justification::centredLeft);
}
