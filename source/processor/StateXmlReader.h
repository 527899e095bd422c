#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

// The text of a saved state as the framework's envelope holds it: magic
// number, a positive length, then as much of that text as is present, up to
// its first zero byte. Empty when there is none.
std::string_view stateTextOf (const void* data, int sizeInBytes) noexcept;

// The saved state's XML as the framework's ValueTree::fromXml expects it:
// elements with their attributes in document order, and no text elements
// (the parameter tree has no place for text). Null when the text is not
// well-formed XML, or holds a document type, a processing instruction other
// than the XML declaration, or elements nested deeper than 256 levels.
std::unique_ptr<juce::XmlElement> parseStateXml (std::string_view text);
