#include "EditorTestSupport.h"

#include <cmath>

using namespace brassling::test;

// The window on a real desktop under the display server: which areas the
// framework is asked to paint while nothing but the pitch changes.

namespace
{
    // The editor as a host shows it, noting the clip of every paint the
    // framework asks for.
    class PaintRecordingEditor : public GuitarEditor
    {
    public:
        using GuitarEditor::GuitarEditor;

        void paint (juce::Graphics& g) override
        {
            clips.push_back (g.getClipBounds());
            GuitarEditor::paint (g);
        }

        std::vector<juce::Rectangle<int>> clips;
    };
} // namespace

TEST (EditorRepaint, TimerRedrawsTheStatusStripAloneFifteenTimesASecond)
{
    ASSERT_TRUE (brassling::test::displayIsReachable()) << brassling::test::needsDisplayMessage;

    BrasslingGuitar processor;
    PaintRecordingEditor editor (processor, processor.parameters, processor.trackedHz);
    editor.setVisible (true);
    editor.addToDesktop (0);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor.clips.empty(); }, 5000)) << "the window was never painted";
    EXPECT_EQ (editor.clips.front(), editor.getLocalBounds()) << "a newly shown window is painted whole";

    // Let the first exposures settle: on a loaded machine the server may
    // still be exposing the new window after a fixed wait, so wait until no
    // paint but the status strip's own has come for 300 ms. Then watch a
    // second of a changing pitch.
    const juce::Rectangle<int> statusStrip (390, 103, 280, 25);
    ASSERT_TRUE (pumpMessagesUntil (
        [&, seen = size_t { 0 }, quietSince = juce::Time::getMillisecondCounterHiRes()]() mutable {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            for (; seen < editor.clips.size(); ++seen)
                if (editor.clips[seen] != statusStrip)
                    quietSince = now;
            return now - quietSince >= 300.0;
        },
        10000))
        << "the new window kept being painted whole or in part";
    editor.clips.clear();
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int step = 0; step < 20; ++step)
    {
        processor.trackedHz.store (220.0f + static_cast<float> (step));
        pumpMessages (50);
    }

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    int elsewhere = 0;

    for (const auto& clip : editor.clips)
        elsewhere += clip != statusStrip ? 1 : 0;

    juce::StringArray painted;
    for (const auto& clip : editor.clips)
        painted.add (clip.toString());
    EXPECT_EQ (elsewhere, 0) << "paints outside the status strip while only the pitch changed: "
                             << painted.joinIntoString ("; ");

    // One paint per 66 ms tick at most; a loaded machine may drop some.
    const auto ticks = elapsed / 66.0;
    const auto paints = static_cast<double> (editor.clips.size());
    EXPECT_LE (paints, std::ceil (ticks) + 1.0) << "over " << elapsed << " ms";
    EXPECT_GE (paints, ticks / 2.0) << "over " << elapsed << " ms";

    editor.removeFromDesktop();
}
