#pragma once

// The window's fixed geometry, in pixels of the 700 x 300 face: every
// position, size and text height the editor lays out or paints. The knobs
// and their painted captions share one column grid; the status strip is both
// the place the readout is painted and the only area the timer invalidates.
namespace brassling::editorGeometry
{
    constexpr int width = 700;
    constexpr int height = 300;

    struct Box
    {
        int x, y, w, h;
    };

    // ---- the knobs and the ensemble switch --------------------------------------
    constexpr int columnWidth = 122;
    constexpr int columnPitch = 132; // a column and a 10-pixel gap

    constexpr int columnX (int index) noexcept { return 25 + columnPitch * index; }

    constexpr int knobTop = 143;
    constexpr int knobHeight = 90;
    constexpr int valueBoxWidth = 90;
    constexpr int valueBoxHeight = 24;

    constexpr Box ensembleSwitch { 25, 103, 280, 27 };

    // ---- painted texts ----------------------------------------------------------
    constexpr Box title { 26, 16, 470, 42 };
    constexpr float titleTextHeight = 30.0f;

    constexpr Box subtitle { 28, 61, 500, 25 };
    constexpr float subtitleTextHeight = 16.0f;

    constexpr int captionTop = 235;
    constexpr int captionHeight = 23;
    constexpr float captionTextHeight = 14.0f; // the status readout's too

    constexpr Box statusStrip { 390, 103, 280, 25 };

    constexpr Box footer { 26, 268, 650, 20 };

    // ---- the trumpet icon -------------------------------------------------------
    // Bell and lead pipe as one closed outline: a 7-pixel pipe from x 576 to 621
    // flaring into a bell whose mouth spans y 30 to 84 at x 665.
    namespace trumpet
    {
        constexpr float pipeStartX = 576.0f;
        constexpr float pipeEndX = 621.0f;
        constexpr float pipeTop = 54.0f;
        constexpr float pipeBottom = 61.0f;

        constexpr float bellMouthX = 665.0f;
        constexpr float bellMouthTop = 30.0f;
        constexpr float bellMouthBottom = 84.0f;
        constexpr float bellControlX = 647.0f; // where both flares bend
        constexpr float bellUpperControlY = 48.0f;
        constexpr float bellLowerControlY = 64.0f;

        // The tubing loop below the pipe, drawn as a rounded outline.
        constexpr float loopX = 565.0f, loopY = 54.0f, loopW = 59.0f, loopH = 38.0f;
        constexpr float loopCorner = 14.0f;
        constexpr float loopThickness = 5.0f;

        // Three valves standing on the pipe.
        constexpr int numValves = 3;
        constexpr float firstValveX = 582.0f;
        constexpr float valvePitch = 13.0f;
        constexpr float valveTop = 45.0f, valveW = 4.0f, valveH = 31.0f;
        constexpr float valveCorner = 2.0f;

        // Everything the trumpet paints lies inside this area of the face; the
        // desktop icon is drawn from it.
        constexpr float areaX = 562.0f, areaY = 27.0f, areaW = 106.0f, areaH = 68.0f;
    }
} // namespace brassling::editorGeometry
