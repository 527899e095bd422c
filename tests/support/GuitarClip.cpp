/*
 * Reads a whole WAV file into memory and keeps only its first channel. Failures are not thrown but
 * put into the clip's error text, so a caller looks there before using the samples. The two path
 * functions point at a WAV and a CSV file in the test data folder.
 */
#include "GuitarClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brassling::test
{
    GuitarClip readClip (const juce::File& wavFile)
    {
        GuitarClip clip;
        juce::WavAudioFormat wav;
        // The reader takes ownership of the stream, and the true flag has it deleted even when no
        // reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));

        if (reader == nullptr)
        {
            clip.error = "not a readable WAV file: " + wavFile.getFullPathName();
            return clip;
        }

        // Set before the samples are read, so a clip that fails later still carries its format.
        clip.sampleRate = reader->sampleRate;
        clip.channels = static_cast<int> (reader->numChannels);
        clip.bitsPerSample = static_cast<int> (reader->bitsPerSample);

        const auto length = static_cast<int> (reader->lengthInSamples);
        juce::AudioBuffer<float> samples (clip.channels, length);

        if (! reader->read (&samples, 0, length, 0, true, false))
        {
            clip.error = "could not read the samples of " + wavFile.getFullPathName();
            return clip;
        }

        clip.firstChannel.assign (samples.getReadPointer (0), samples.getReadPointer (0) + length);
        return clip;
    }

    juce::File nylonScaleWav()
    {
        return juce::File (BRASSLING_TESTDATA_DIR).getChildFile ("fluidr3_nylon_scale_G.wav");
    }

    juce::File nylonScaleNotesCsv()
    {
        return juce::File (BRASSLING_TESTDATA_DIR).getChildFile ("fluidr3_nylon_scale_G.csv");
    }
}
