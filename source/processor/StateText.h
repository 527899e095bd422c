#pragma once

#include <juce_core/juce_core.h>

// The text of a saved state as the framework's envelope holds it (magic
// number, a positive length, then as much text as is present), or empty when
// there is none or it is not well-formed UTF-8.
juce::String stateTextOf (const void* data, int sizeInBytes);

// Whether the framework's XML reader can take the text without running out
// of stack, expanding entities without end or never returning.
bool isSafeToRead (const juce::String& text);
