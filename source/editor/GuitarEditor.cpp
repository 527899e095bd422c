#include "GuitarEditor.h"

#include "../processor/BrasslingGuitar.h"

GuitarEditor::GuitarEditor (BrasslingGuitar& processor,
                            juce::AudioProcessorValueTreeState&,
                            std::atomic<float>& trackedHz)
    : juce::AudioProcessorEditor (processor),
      trackedHzSource (trackedHz)
{
    setSize (700, 300);
}

GuitarEditor::~GuitarEditor() = default;
