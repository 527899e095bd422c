#include "TrumpetIcon.h"

namespace trumpetIcon
{
namespace
{
// Bell and lead pipe as one closed outline: a 7-pixel pipe from x 576 to 621
// flaring into a bell whose mouth spans y 30 to 84 at x 665.
juce::Path bell()
{
    juce::Path outline;
    outline.startNewSubPath (576.0f, 54.0f);
    outline.lineTo (621.0f, 54.0f);
    outline.quadraticTo (647.0f, 48.0f, 665.0f, 30.0f);
    outline.lineTo (665.0f, 84.0f);
    outline.quadraticTo (647.0f, 64.0f, 621.0f, 61.0f);
    outline.lineTo (576.0f, 61.0f);
    outline.closeSubPath();
    return outline;
}
} // namespace

void paint (juce::Graphics& g)
{
    g.fillPath (bell());
    g.drawRoundedRectangle (565.0f, 54.0f, 59.0f, 38.0f, 14.0f, 5.0f); // the tubing loop below the pipe

    for (int valve = 0; valve < 3; ++valve)
        g.fillRoundedRectangle (582.0f + 13.0f * static_cast<float> (valve), 45.0f, 4.0f, 31.0f, 2.0f);
}
} // namespace trumpetIcon
