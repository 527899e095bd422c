#include "GuitarEditor.h"

#include "EditorGeometry.h"
#include "../processor/BrasslingGuitar.h"

// The window and its controls: construction, the fixed layout and the timer
// that keeps the pitch readout fresh. The face is painted in
// GuitarEditorPaint.cpp.

GuitarEditor::GuitarEditor (BrasslingGuitar& audioProcessor,
                            juce::AudioProcessorValueTreeState& parameters,
                            std::atomic<float>& trackedHz)
    : juce::AudioProcessorEditor (audioProcessor),
      trackedHzSource (trackedHz)
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, brassling::editorGeometry::valueBoxWidth, brassling::editorGeometry::valueBoxHeight);
        knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffffc96c));
        knob.setName (knobCaptions[i]);
        addAndMakeVisible (knob);

        // From here on the attachment gives the knob its parameter's range,
        // value and text, and keeps the two in step both ways.
        knobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, knobParameterIds[i], knob);
    }

    ensembleButton.setButtonText (brassling::parameterNames::ensemble);
    addAndMakeVisible (ensembleButton);
    ensembleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, brassling::parameterIds::ensemble, ensembleButton);

    // A fixed face: no resize limits, no resizable flag, no constrainer.
    setSize (brassling::editorGeometry::width, brassling::editorGeometry::height);
    startTimerHz (15);
}

GuitarEditor::~GuitarEditor() = default;

void GuitarEditor::resized()
{
    using namespace brassling::editorGeometry;

    ensembleButton.setBounds (ensembleSwitch.x, ensembleSwitch.y, ensembleSwitch.w, ensembleSwitch.h);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setBounds (columnX (static_cast<int> (i)), knobTop, columnWidth, knobHeight);
}

// Only the readout changes by itself, so only its strip is invalidated; the
// pitch is read when paint runs, not here.
void GuitarEditor::timerCallback()
{
    using brassling::editorGeometry::statusStrip;
    repaint (statusStrip.x, statusStrip.y, statusStrip.w, statusStrip.h);
}
