/*
 * Paints the editor into an image in memory and judges the result by its pixels. Solid areas are
 * compared with exact colours, while text and soft edges go through a test that recognises an ink
 * mixed with the background. Most tests set a pitch on the processor and paint the editor without
 * its children, so the knobs' own gold can't be taken for the face's. The readout's wording is
 * checked apart from the painting, as plain text.
 */
#include "EditorTestSupport.h"
#include "ExpectedParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The painted face, rendered with the software renderer and checked pixel by
// pixel against the layout of the window.

namespace
{
    const juce::Colour background { 0xff18282b };
    const juce::Colour title { 0xffffdea2 };
    const juce::Colour brass { 0xffd6a650 };
    const juce::Colour footer { 0xffd2d8d1 };

    struct Box
    {
        int x, y, w, h;
        // The right and bottom edges are outside: the status strip holds x from 390 to 669, but
        // not 670.
        bool contains (int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };

    const Box statusStrip { 390, 103, 280, 25 };
    const Box iconArea { 560, 26, 110, 72 }; // bell, pipe, valves and loop with their edges
    // Shares its knob's columns and starts 2 pixels below the knob's bottom edge at 233.
    Box captionBox (int i) { return { 25 + 132 * i, 235, 122, 23 }; }

    // True for a pixel of an ink laid over the background at a good part of full
    // coverage: filled shapes and the body of text drawn in that ink. The face's
    // inks blend towards the background along different lines, so a pixel of one
    // never passes for another.
    bool carries (juce::Colour pixel, juce::Colour ink)
    {
        const int from[] = { background.getRed(), background.getGreen(), background.getBlue() };
        const int to[] = { ink.getRed(), ink.getGreen(), ink.getBlue() };
        const int actual[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };

        // Coverage is read from the channel where ink and background lie furthest apart, as
        // rounding disturbs it least there. For brass the gaps are 190 in red, 126 in green and 37
        // in blue, so red is used.
        int widest = 0;
        for (int channel = 1; channel < 3; ++channel)
            if (std::abs (to[channel] - from[channel]) > std::abs (to[widest] - from[widest]))
                widest = channel;

        // A pixel with red 119 under brass gives (119 - 24) / 190 = 0.5. The loop below then
        // expects green near 40 + 63 = 103 and blue near 43 + 18.5 = 61.5.
        const auto coverage = static_cast<float> (actual[widest] - from[widest]) / static_cast<float> (to[widest] - from[widest]);

        // Faint pixels are refused because all inks draw close together near the background. The
        // little room above 1 allows for rounding.
        if (coverage < 0.3f || coverage > 1.02f)
            return false;

        // Every channel has to agree with the same coverage to within 3 levels, which is what
        // tells one ink from another.
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs (static_cast<float> (actual[channel]) - (from[channel] + coverage * static_cast<float> (to[channel] - from[channel]))) > 3.0f)
                return false;

        return true;
    }

    bool carriesBrass (juce::Colour pixel) { return carries (pixel, brass); }

    enum class WithChildren
    {
        no,
        yes
    };

    juce::Image render (GuitarEditor& editor, WithChildren children)
    {
        // The image starts out transparent, so a pixel the editor fails to paint can't equal the
        // opaque background.
        juce::Image image (juce::Image::ARGB, 700, 300, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        if (children == WithChildren::yes)
            editor.paintEntireComponent (g, true);
        else
            editor.paint (g);

        return image;
    }

    // The horizontal extent of the brass pixels in a box; empty when there are none.
    juce::Range<int> brassColumns (const juce::Image& image, Box box)
    {
        // The starting values are such that the first brass pixel replaces both, and a right of -1
        // afterwards means none was found.
        int left = std::numeric_limits<int>::max(), right = -1;

        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (carriesBrass (image.getPixelAt (x, y)))
                {
                    left = std::min (left, x);
                    // The end is one past the last brass column, so a single pixel at 600 gives
                    // the range 600 to 601, of length 1.
                    right = std::max (right, x + 1);
                }

        return right < 0 ? juce::Range<int>() : juce::Range<int> (left, right);
    }

    class EditorFace : public EditorFixture
    {
    protected:
        // No messages are pumped between storing the pitch and painting, so the painting itself
        // has to pick the new pitch up.
        juce::Image faceAt (float hz)
        {
            processor.trackedHz.store (hz);
            return render (*editor, WithChildren::no);
        }
    };
} // namespace

TEST_F (EditorFace, BackgroundFillsTheWindowAwayFromChildrenAndTexts)
{
    const auto image = render (*editor, WithChildren::yes);

    // Lines that cross no child, no text and no part of the icon.
    struct Line
    {
        const char* where;
        int x0, y0, x1, y1;
    };

    const Line lines[] = {
        { "left margin", 10, 0, 10, 299 },
        { "right margin", 690, 0, 690, 299 },
        { "top edge", 0, 2, 699, 2 },
        { "between the toggle and the knobs", 0, 137, 699, 137 },
        { "below the footer", 0, 295, 699, 295 },
    };

    for (const auto& line : lines)
    {
        SCOPED_TRACE (line.where);
        int wrong = 0;

        // Both ends are included, so the left margin, with x0 equal to x1, still covers one column
        // of 300 pixels.
        for (int y = line.y0; y <= line.y1; ++y)
            for (int x = line.x0; x <= line.x1; ++x)
                wrong += image.getPixelAt (x, y) != background ? 1 : 0;

        EXPECT_EQ (wrong, 0);
    }
}

TEST_F (EditorFace, TrumpetIsSolidBrassWhereItIsDrawnAndOpenWhereItIsNot)
{
    const auto image = faceAt (0.0f);

    struct Probe
    {
        const char* where;
        int x, y;
        bool isBrass;
    };

    // Neighbouring probes pin the edges down: 581 is open, 582 and 585 are brass and 586 is open
    // again, so the first valve covers exactly columns 582 to 585. A shift of one pixel either way
    // fails.
    const Probe probes[] = {
        { "bell, middle of the flare", 645, 60, true },
        { "bell, top of the mouth", 662, 36, true },
        { "bell, bottom of the mouth", 662, 78, true },
        { "lead pipe between valves", 590, 57, true },
        { "first valve above the pipe, left column", 582, 50, true },
        { "first valve above the pipe, right column", 585, 50, true },
        { "just left of the first valve", 581, 50, false },
        { "just right of the first valve", 586, 50, false },
        { "third valve above the pipe, left column", 608, 50, true },
        { "just right of the third valve", 612, 50, false },
        { "second valve above the pipe", 597, 48, true },
        { "third valve below the pipe", 610, 70, true },
        { "tubing loop, left side", 565, 75, true },
        { "tubing loop, bottom", 594, 92, true },
        { "above the bell's upper edge", 645, 41, false },
        { "below the bell's lower edge", 645, 76, false },
        { "between two valves above the pipe", 591, 48, false },
        { "inside the tubing loop", 590, 82, false },
        { "left of the loop", 555, 70, false },
        { "beyond the mouth", 668, 57, false },
    };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE (probe.where);
        const auto pixel = image.getPixelAt (probe.x, probe.y);

        // The match is exact in both cases, so a probe must not sit on a blended edge pixel.
        if (probe.isBrass)
            EXPECT_EQ (pixel, brass) << pixel.toDisplayString (false).toStdString();
        else
            EXPECT_EQ (pixel, background) << pixel.toDisplayString (false).toStdString();
    }
}

TEST_F (EditorFace, EachInkAppearsOnlyWhereItsPartsOfTheFaceAre)
{
    struct Ink
    {
        const char* name;
        juce::Colour colour;
        std::vector<Box> areas;
    };

    // An ink may have several areas, and a pixel in any of them counts as inside. The boxes only
    // limit where an ink may be, and need not be filled by it.
    const Ink inks[] = {
        { "title", title, { { 26, 16, 470, 42 }, { 28, 61, 500, 25 } } },
        { "brass", brass, { iconArea, statusStrip, captionBox (0), captionBox (1), captionBox (2), captionBox (3), captionBox (4) } },
        { "footer", footer, { { 26, 268, 650, 20 } } },
    };

    // The strip's text differs between silence and a sounding note, so both are searched for stray
    // ink.
    for (const float hz : { 0.0f, 440.0f })
    {
        const auto image = faceAt (hz);

        for (const auto& ink : inks)
        {
            SCOPED_TRACE (juce::String (ink.name) + " at " + juce::String (hz) + " Hz");
            int inside = 0, stray = 0, solid = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    if (! carries (image.getPixelAt (x, y), ink.colour))
                        continue;

                    const auto allowed = std::any_of (ink.areas.begin(), ink.areas.end(),
                                                      [x, y] (const Box& b) { return b.contains (x, y); });
                    // The condition picks which of the two counters goes up.
                    ++(allowed ? inside : stray);
                    solid += image.getPixelAt (x, y) == ink.colour ? 1 : 0;
                }

            // Without a minimum inside, a face that drew none of the ink would pass for having no
            // strays.
            EXPECT_GT (inside, 100);
            EXPECT_EQ (stray, 0);
            EXPECT_GT (solid, 0) << "fully covered pixels show the ink itself";
        }
    }
}

TEST_F (EditorFace, EachCaptionIsCentredUnderItsKnob)
{
    const auto image = faceAt (0.0f);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (brassling::test::expectedParameters[i].name);
        const auto columns = brassColumns (image, captionBox (i));
        ASSERT_FALSE (columns.isEmpty());

        // 61 is half a knob's width. For knob 2 this gives 25 + 264 + 61 = 350, the middle of the
        // window.
        const auto knobCentre = 25 + 132 * i + 61;
        // Allows 2 pixels because the visible ink of a text need not fill its measured width
        // evenly.
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, knobCentre, 2.0);
        EXPECT_GT (columns.getLength(), 30) << "the caption's text should be drawn, not just a speck";
    }
}

TEST_F (EditorFace, StatusStripAloneFollowsThePitchAndStaysRightAligned)
{
    const auto silent = faceAt (0.0f);
    const auto tracking = faceAt (440.0f);

    int changedInStrip = 0, changedElsewhere = 0;

    // Compares the raw pixels instead of looking for an ink, so a change of any colour outside the
    // strip is caught.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x)
            if (silent.getPixelAt (x, y) != tracking.getPixelAt (x, y))
                ++(statusStrip.contains (x, y) ? changedInStrip : changedElsewhere);

    EXPECT_GT (changedInStrip, 50);
    EXPECT_EQ (changedElsewhere, 0);

    for (const auto* image : { &silent, &tracking })
    {
        const auto columns = brassColumns (*image, statusStrip);
        ASSERT_FALSE (columns.isEmpty());
        // The strip ends at 670, so the text has to end between 666 and 670. Together with the
        // start beyond 490 this rules out text that is left-aligned or centred.
        EXPECT_GE (columns.getEnd(), statusStrip.x + statusStrip.w - 4) << "the readout ends at the strip's right edge";
        EXPECT_LE (columns.getEnd(), statusStrip.x + statusStrip.w);
        EXPECT_GT (columns.getStart(), statusStrip.x + 100) << "a short readout leaves the left of the strip empty";
    }
}

TEST (EditorStatusText, ReadsThePitchToOneDecimalOnlyWhileANoteSounds)
{
    struct Case
    {
        float hz;
        const char* text;
    };

    // Zero of either sign, negative values and NaN all have to read as no note. NaN needs its own
    // row because it compares false with every number, so a check for hz <= 0 alone would let it
    // through. The later rows fix the rounding: 65.06 goes up to 65.1, 82.4149 down to 82.4, and
    // 1499.96 carries over into 1500.0.
    const Case cases[] = {
        { 0.0f, "Listening for guitar" },
        { -0.0f, "Listening for guitar" },
        { -82.0f, "Listening for guitar" },
        { -std::numeric_limits<float>::infinity(), "Listening for guitar" },
        { std::numeric_limits<float>::quiet_NaN(), "Listening for guitar" },
        { 440.0f, "Tracking 440.0 Hz" },
        { 110.0f, "Tracking 110.0 Hz" },
        { 82.4149f, "Tracking 82.4 Hz" },
        { 65.06f, "Tracking 65.1 Hz" },
        { 1499.96f, "Tracking 1500.0 Hz" },
        { 1234.5678f, "Tracking 1234.6 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        EXPECT_EQ (statusText (c.hz).toStdString(), c.text);
    }
}
