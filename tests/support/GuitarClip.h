#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brassling::test
{
    // A recorded clip from testdata/, read through the framework's own WAV
    // reader: the first channel as floats in [-1, 1].
    struct GuitarClip
    {
        double sampleRate = 0.0;
        int channels = 0;
        int bitsPerSample = 0;
        std::vector<float> firstChannel;
        juce::String error; // empty when the file was read
    };

    GuitarClip readClip (const juce::File& wavFile);

    // The recorded nylon-guitar scale, 48 kHz mono.
    juce::File nylonScaleWav();
    juce::File nylonScaleNotesCsv();
}
