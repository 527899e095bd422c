#pragma once

// The window's fixed geometry, in pixels of the 700 x 300 face. The knobs and
// their painted captions share one column grid; the status strip is both the
// place the readout is painted and the only area the timer invalidates.
namespace editorGeometry
{
constexpr int width = 700;
constexpr int height = 300;

constexpr int columnWidth = 122;
constexpr int columnPitch = 132; // a column and a 10-pixel gap

constexpr int columnX (int index) noexcept { return 25 + columnPitch * index; }

constexpr int knobTop = 143;
constexpr int knobHeight = 90;

constexpr int captionTop = 235;
constexpr int captionHeight = 23;

struct Strip
{
    int x, y, w, h;
};

constexpr Strip statusStrip { 390, 103, 280, 25 };
} // namespace editorGeometry
