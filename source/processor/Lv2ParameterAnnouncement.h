#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// An LV2 host learns a parameter's value only from the plug-in's messages,
// and the framework's LV2 wrapper sends one only when a value changes, never
// the values an instance starts with: a host would show every parameter at 0
// until it set it. Announcing each parameter's value once, when the wrapper
// prepares the instance (it listens by then), puts all of them into the
// first block's output. Other formats are left as they are.
//
// Announcing takes the framework's parameter listener locks, so it is no part
// of the engine's non-blocking preparation: the LV2 wrapper prepares an
// instance only while the host instantiates it, off the audio thread.
void announceParameterValuesToLv2Host (juce::AudioProcessor& processor);
