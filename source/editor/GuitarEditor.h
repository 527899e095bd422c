#pragma once

#include "../processor/ParameterIds.h"
#include "../processor/ParameterNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class BrasslingGuitar;

// The parameters the five knobs are bound to, in the knobs' left-to-right
// order, and the caption painted under each: its parameter's own name.
inline constexpr std::array<const char*, 5> knobParameterIds { brassling::parameterIds::input, brassling::parameterIds::gate,
                                                               brassling::parameterIds::brightness, brassling::parameterIds::mix,
                                                               brassling::parameterIds::level };
inline constexpr std::array<const char*, 5> knobCaptions { brassling::parameterNames::input, brassling::parameterNames::gate,
                                                           brassling::parameterNames::brightness, brassling::parameterNames::mix,
                                                           brassling::parameterNames::level };

// What the status strip reads for a sounding pitch: the pitch to one decimal
// while a note is on, otherwise (zero, negative or not a number) a prompt.
juce::String statusText (float hz);

// The plug-in's window: a fixed 700 x 300 face with five rotary knobs and the
// ensemble switch bound to the parameters, and a pitch readout refreshed by a
// 15 Hz timer that invalidates the status strip alone.
class GuitarEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    GuitarEditor (BrasslingGuitar& audioProcessor,
                  juce::AudioProcessorValueTreeState& parameters,
                  std::atomic<float>& trackedHz);
    ~GuitarEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    // The engine's sounding pitch; only ever read here.
    std::atomic<float>& trackedHzSource;

    // Every attachment is declared after the control it binds, so it is
    // destroyed first and never talks to a dead control. Each knob is named
    // after its parameter, and that name is its painted caption.
    std::array<juce::Slider, 5> knobs;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 5> knobAttachments;
    juce::ToggleButton ensembleButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> ensembleAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuitarEditor)
};
