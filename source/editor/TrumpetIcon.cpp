/*
 * Fills the bell outline, strokes the loop and fills the valves at fixed face coordinates, so the
 * caller sets the colour and any transform on the graphics context first.
 */
#include "TrumpetIcon.h"

#include "EditorGeometry.h"

namespace brassling::trumpetIcon
{
    namespace
    {
        using namespace brassling::editorGeometry::trumpet;

        // Bell and lead pipe as one closed outline.
        juce::Path bell()
        {
            juce::Path outline;
            outline.startNewSubPath (pipeStartX, pipeTop);
            outline.lineTo (pipeEndX, pipeTop);
            outline.quadraticTo (bellControlX, bellUpperControlY, bellMouthX, bellMouthTop);
            outline.lineTo (bellMouthX, bellMouthBottom);
            // The lower edge is traced from the mouth back to the pipe, because each segment
            // starts where the last one ended.
            outline.quadraticTo (bellControlX, bellLowerControlY, pipeEndX, pipeBottom);
            outline.lineTo (pipeStartX, pipeBottom);
            outline.closeSubPath();
            return outline;
        }
    } // namespace

    juce::Rectangle<float> area()
    {
        return { areaX, areaY, areaW, areaH };
    }

    void paint (juce::Graphics& g)
    {
        g.fillPath (bell());
        g.drawRoundedRectangle (loopX, loopY, loopW, loopH, loopCorner, loopThickness);

        // Left edges lie one pitch apart: valve 2 starts at firstValveX + 2 * valvePitch.
        for (int valve = 0; valve < numValves; ++valve)
            g.fillRoundedRectangle (firstValveX + valvePitch * static_cast<float> (valve), valveTop, valveW, valveH, valveCorner);
    }
} // namespace brassling::trumpetIcon
