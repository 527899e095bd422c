/*
 * Reads the whole test recording into memory and walks its RIFF chunks, turning the samples into
 * floats from -1 up to just below 1. The format chunk has to come before the data chunk, since the
 * channel count and bit depth it leaves behind decide whether the data is decoded. A file that is
 * missing, is not RIFF/WAVE or has an unsupported format gives an empty vector, not an error.
 */
#include "GuitarRecording.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

// A plain RIFF/WAVE reader for the one file the stress tests play: mono PCM,
// 16 or 24 bits. Chunks other than "fmt " and "data" are skipped.
namespace
{
    std::uint32_t littleEndian (const unsigned char* bytes, int count)
    {
        std::uint32_t value = 0;
        // Starts at the last, most significant byte: 34 12 becomes 0x1234.
        for (int i = count; --i >= 0;)
            value = (value << 8) | bytes[i];
        return value;
    }

    float sampleAt (const unsigned char* bytes, int bitsPerSample)
    {
        if (bitsPerSample == 16)
            return static_cast<float> (static_cast<std::int16_t> (littleEndian (bytes, 2))) / 32768.0f;

        // 24 bits: sign-extend from bit 23.
        const auto raw = static_cast<std::int32_t> (littleEndian (bytes, 3) << 8) >> 8;
        // Divides by 2^23, so the lowest value, 0x800000, gives exactly -1.
        return static_cast<float> (raw) / 8388608.0f;
    }
}

std::vector<float> loadGuitarRecording()
{
    std::ifstream file (BRASSLING_TESTDATA_DIR "/fluidr3_nylon_scale_G.wav", std::ios::binary);
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return {};

    int channels = 0, bitsPerSample = 0;
    std::vector<float> samples;

    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto* chunk = bytes.data() + at;
        const auto size = static_cast<std::size_t> (littleEndian (chunk + 4, 4));
        const auto* body = chunk + 8;

        // A chunk that claims more bytes than the file holds ends the walk; samples already
        // decoded are kept.
        if (at + 8 + size > bytes.size())
            break;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16 && littleEndian (body, 2) == 1)
        {
            channels = static_cast<int> (littleEndian (body + 2, 2));
            bitsPerSample = static_cast<int> (littleEndian (body + 14, 2));
        }
        else if (std::memcmp (chunk, "data", 4) == 0 && channels == 1 && (bitsPerSample == 16 || bitsPerSample == 24))
        {
            const auto bytesPerSample = static_cast<std::size_t> (bitsPerSample / 8);
            // An incomplete last sample is dropped: 7 bytes at 24 bits give two samples.
            for (std::size_t i = 0; i + bytesPerSample <= size; i += bytesPerSample)
                samples.push_back (sampleAt (body + i, bitsPerSample));
        }

        // Chunks are padded to even length, and the size leaves the pad byte out: a size of 5
        // moves on by 14.
        at += 8 + size + (size & 1);
    }

    return samples;
}
