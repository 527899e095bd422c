#pragma once

// The VST3 SDK's interface declarations, as the framework's own hosting code
// includes them, for tests that talk to the module's interfaces directly.
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
