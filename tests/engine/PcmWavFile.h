/*
 * Loads a whole WAV file into memory, walks its chunks and turns the first channel into floats.
 * The format chunk has to come before the data chunk, because decoding relies on the channel count
 * and sample width it supplies. Reading ends at the first data chunk. Problems are reported
 * through the error text rather than by throwing, so callers check that before using the samples.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Just enough of the RIFF/WAVE format to read the test clips: integer PCM,
// 16 or 24 bits, the first channel as floats in [-1, 1).
namespace engine_test
{
    struct PcmWavFile
    {
        // Set from the format chunk, so these may hold values even when a later step fails.
        double sampleRate = 0.0;
        int channels = 0;
        int bitsPerSample = 0;
        std::vector<float> firstChannel;
        std::string error; // empty when the file was read

        static PcmWavFile read (const std::string& path)
        {
            PcmWavFile wav;
            std::ifstream stream (path, std::ios::binary);
            // A file that cannot be opened yields no bytes and is then reported as not being
            // RIFF/WAVE.
            const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());

            // WAV numbers are little-endian: the bytes 80 BB 00 00 give 0xBB80, a rate of 48000.
            auto u16 = [&] (size_t at) { return static_cast<std::uint32_t> (bytes[at] | (bytes[at + 1] << 8)); };
            auto u32 = [&] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };
            auto tag = [&] (size_t at) { return std::string (bytes.begin() + static_cast<long> (at), bytes.begin() + static_cast<long> (at) + 4); };

            if (bytes.size() < 12 || tag (0) != "RIFF" || tag (8) != "WAVE")
                return wav.fail ("not a RIFF/WAVE file: " + path);

            for (size_t chunk = 12; chunk + 8 <= bytes.size();)
            {
                const std::uint32_t size = u32 (chunk + 4);
                const size_t body = chunk + 8;
                // Checked before the body is used, so a data chunk cut short is an error rather
                // than a shorter clip.
                if (body + size > bytes.size())
                    return wav.fail ("truncated chunk " + tag (chunk));

                if (tag (chunk) == "fmt ")
                {
                    if (u16 (body) != 1)
                        return wav.fail ("not integer PCM");
                    wav.channels = static_cast<int> (u16 (body + 2));
                    wav.sampleRate = u32 (body + 4);
                    wav.bitsPerSample = static_cast<int> (u16 (body + 14));
                }
                else if (tag (chunk) == "data")
                {
                    // Channels are still 0 if no format chunk has been seen, so that case fails
                    // here too.
                    if (wav.channels < 1 || (wav.bitsPerSample != 16 && wav.bitsPerSample != 24))
                        return wav.fail ("unsupported format before the data chunk");
                    wav.decode (bytes, body, size);
                    return wav;
                }

                // Chunks of other kinds are stepped over. A body of 5 bytes advances by 8 + 5 + 1
                // = 14.
                chunk = body + size + (size & 1u); // chunks are padded to an even length
            }

            return wav.fail ("no data chunk");
        }

    private:
        PcmWavFile& fail (std::string message)
        {
            error = std::move (message);
            return *this;
        }

        void decode (const std::vector<std::uint8_t>& bytes, size_t start, std::uint32_t size)
        {
            const size_t bytesPerSample = static_cast<size_t> (bitsPerSample / 8);
            const size_t frameBytes = bytesPerSample * static_cast<size_t> (channels);
            const double fullScale = bitsPerSample == 16 ? 32768.0 : 8388608.0;

            // Steps a whole frame but reads only its first sample. An incomplete last frame is
            // dropped: 20 bytes of 24-bit stereo give three 6-byte frames.
            for (size_t frame = start; frame + frameBytes <= start + size; frame += frameBytes)
            {
                std::int32_t value = 0;
                for (size_t b = 0; b < bytesPerSample; ++b)
                    value |= static_cast<std::int32_t> (bytes[frame + b]) << (8 * b);
                // Moves the sample's sign bit to bit 31 and back. The 16-bit bytes 00 80 form
                // 0x8000, which becomes -32768 and then -1.0.
                const int unusedBits = 32 - bitsPerSample;
                value = static_cast<std::int32_t> (static_cast<std::uint32_t> (value) << unusedBits) >> unusedBits; // sign-extend
                firstChannel.push_back (static_cast<float> (value / fullScale));
            }
        }
    };
}
