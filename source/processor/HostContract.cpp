#include "BrasslingGuitar.h"
#include "ParameterIds.h"

#include "../editor/GuitarEditor.h"

// What a host sees of the plug-in: its buses, the layouts it accepts and its
// fixed answers about name, tail, MIDI and programs.

BrasslingGuitar::BrasslingGuitar()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Guitar", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("BrasslingGuitar"), createParameterLayout())
{
    namespace ids = brassling::parameterIds;

    inputParam = parameters.getRawParameterValue (ids::input);
    gateParam = parameters.getRawParameterValue (ids::gate);
    brightnessParam = parameters.getRawParameterValue (ids::brightness);
    mixParam = parameters.getRawParameterValue (ids::mix);
    levelParam = parameters.getRawParameterValue (ids::level);
    ensembleParam = parameters.getRawParameterValue (ids::ensemble);
}

BrasslingGuitar::~BrasslingGuitar() = default;

const juce::String BrasslingGuitar::getName() const { return "Brassling Guitar"; }

void BrasslingGuitar::releaseResources() {}

// Half a second covers the envelope's 55 ms release and the hold with room to spare.
double BrasslingGuitar::getTailLengthSeconds() const { return 0.5; }

bool BrasslingGuitar::acceptsMidi() const { return false; }
bool BrasslingGuitar::producesMidi() const { return false; }

juce::AudioProcessorEditor* BrasslingGuitar::createEditor()
{
    return new GuitarEditor (*this, parameters, trackedHz);
}

bool BrasslingGuitar::hasEditor() const { return true; }

int BrasslingGuitar::getNumPrograms() { return 1; }
int BrasslingGuitar::getCurrentProgram() { return 0; }
void BrasslingGuitar::setCurrentProgram (int) {}
const juce::String BrasslingGuitar::getProgramName (int) { return {}; }
void BrasslingGuitar::changeProgramName (int, const juce::String&) {}

// Mono or stereo in; out the same as in, or stereo. Only the first input
// channel is analysed, so mono in to stereo out is a natural guitar setup.
bool BrasslingGuitar::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;

    if (out == in)
        return true;

    return out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasslingGuitar();
}
