#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor the framework's wrapper last created on this thread
// (createPluginFilter notes it). The LV2 entry point (lv2/Lv2Entry.cpp) takes
// it right after the wrapper's instantiate, which gives it no other way to
// the processor behind the instance.
void noteCreatedProcessor (juce::AudioProcessor* processor);
juce::AudioProcessor* takeCreatedProcessor();
