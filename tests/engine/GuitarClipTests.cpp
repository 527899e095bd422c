#include "EngineHost.h"
#include "GuitarClip.h"

#include <fstream>
#include <sstream>

// A real sampled guitar line through the processor: the published pitch must
// follow the written notes and read 0 where the guitar is silent.

using namespace brassling::test;

namespace
{
    struct Note
    {
        double onsetSeconds;
        double offsetSeconds;
        int midi;
        double hz;
    };

    std::vector<Note> readNotes (const std::string& path)
    {
        std::vector<Note> notes;
        std::ifstream csv (path);
        std::string line;
        std::getline (csv, line); // header: index,onset_s,offset_s,midi,hz,tuning_cents

        while (std::getline (csv, line))
        {
            std::istringstream fields (line);
            std::string index, onset, offset, midi, hz;
            std::getline (fields, index, ',');
            std::getline (fields, onset, ',');
            std::getline (fields, offset, ',');
            std::getline (fields, midi, ',');
            std::getline (fields, hz, ',');
            if (! hz.empty())
                notes.push_back ({ std::stod (onset), std::stod (offset), std::stoi (midi), std::stod (hz) });
        }
        return notes;
    }

    // The attack of a note: the tracker's ring must fill with the new note
    // (43 ms at 48 kHz), the estimates settle and the glide follow them.
    constexpr double attackSeconds = 0.1;
    // The damping after an offset, the hold and a little of the level's release.
    constexpr double releaseSeconds = 0.06 + 0.09 + 0.05;
}

TEST (GuitarClip, TrackedPitchFollowsANylonGuitarScale)
{
    const auto wav = brassling::test::readClip (brassling::test::nylonScaleWav());
    ASSERT_TRUE (wav.error.isEmpty()) << wav.error;
    ASSERT_EQ (wav.channels, 1);
    ASSERT_EQ (wav.firstChannel.size(), 427251u);
    float peak = 0.0f;
    for (float sample : wav.firstChannel)
        peak = std::max (peak, std::abs (sample));
    ASSERT_NEAR (peak, 0.5012f, 1e-4f) << "the clip peaks at -6 dBFS";
    const auto notes = readNotes (brassling::test::nylonScaleNotesCsv().getFullPathName().toStdString());
    ASSERT_EQ (notes.size(), 29u);

    HostedEngine engine (wav.sampleRate, 1, 1);
    const int blockSize = 64;
    std::vector<float> trackedAtBlockEnd;
    engine.run (
        static_cast<long> (wav.firstChannel.size()), blockSize,
        [&] (long n) { return wav.firstChannel[static_cast<size_t> (n)]; },
        [&] (const juce::AudioBuffer<float>&, long) { trackedAtBlockEnd.push_back (engine.trackedHz()); });

    auto blockEndingAt = [&] (double seconds) { return static_cast<size_t> (seconds * wav.sampleRate) / blockSize; };

    for (const auto& note : notes)
    {
        SCOPED_TRACE (testing::Message() << "MIDI " << note.midi << " at " << note.onsetSeconds << " s");
        int inTune = 0, blocks = 0;
        for (size_t b = blockEndingAt (note.onsetSeconds + attackSeconds); b < blockEndingAt (note.offsetSeconds); ++b, ++blocks)
            inTune += std::abs (centsBetween (trackedAtBlockEnd[b], note.hz)) < 50.0 ? 1 : 0;

        ASSERT_GT (blocks, 0);
        EXPECT_GE (inTune, blocks * 85 / 100) << inTune << " of " << blocks << " blocks within 50 cents";
    }

    // Before the first pluck and after the last note has died away.
    for (size_t b = 0; b < blockEndingAt (notes.front().onsetSeconds - 0.015); ++b)
        ASSERT_EQ (trackedAtBlockEnd[b], 0.0f) << "block " << b;
    for (size_t b = blockEndingAt (notes.back().offsetSeconds + releaseSeconds); b < trackedAtBlockEnd.size(); ++b)
        ASSERT_EQ (trackedAtBlockEnd[b], 0.0f) << "block " << b;
}
