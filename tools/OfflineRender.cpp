/*
 * Pushes an audio file through a hosted plug-in block by block and writes the result to a
 * temporary file that takes the output's place at the end. renderFile() drives it all: paths and
 * formats are checked first, then the reader is opened, because its sample rate and channel count
 * decide how createPlugin() sets up the plug-in. Each block is read, processed in place, checked,
 * measured and written. Helpers report failure by throwing RenderError, and unwinding then closes
 * the writer and removes the temporary file.
 */
#include "OfflineRender.h"

#include "HostedParameters.h"
#include "PluginHosting.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <filesystem>

namespace brassling::tools
{
    namespace
    {
        // Both limits are inclusive. The error text in openInput() spells the same numbers out, so
        // a change here needs one there too.
        constexpr double lowestSampleRate = 8000.0;
        constexpr double highestSampleRate = 384000.0;

        // Compares the files themselves, so that another spelling of the
        // path or a link to the input counts as the input: writing there
        // would destroy the input while it is being read.
        bool isSameFile (const juce::File& a, const juce::File& b)
        {
            // The error_code overloads return false where the others would throw. An output that
            // does not exist yet, the usual case, therefore counts as a different file.
            std::error_code error;
            // From UTF-8 explicitly: a narrow path means the ANSI code page
            // on Windows, which loses letters outside it.
            const auto pathA = std::filesystem::u8path (a.getFullPathName().toRawUTF8());
            const auto pathB = std::filesystem::u8path (b.getFullPathName().toRawUTF8());

            return std::filesystem::exists (pathA, error) && std::filesystem::exists (pathB, error)
                   && std::filesystem::equivalent (pathA, pathB, error);
        }

        // Runs before anything is opened or created, so a bad path costs no plug-in load and
        // leaves no file behind. The output itself may be absent or an existing file, but its
        // folder must already be there.
        void checkPaths (const RenderOptions& options)
        {
            const auto inputPath = options.input.getFullPathName();

            if (! options.input.exists())
                throw RenderError ("input file does not exist: " + inputPath);

            if (options.input.isDirectory())
                throw RenderError ("input is a folder, not an audio file: " + inputPath);

            if (! options.input.hasReadAccess())
                throw RenderError ("input file is not readable: " + inputPath);

            if (isSameFile (options.input, options.output))
                throw RenderError ("output is the same file as the input: " + options.output.getFullPathName());

            if (options.output.isDirectory())
                throw RenderError ("output is a folder: " + options.output.getFullPathName());

            if (! options.output.getParentDirectory().isDirectory())
                throw RenderError ("output folder does not exist: " + options.output.getParentDirectory().getFullPathName());
        }

        juce::AudioFormat& outputFormatFor (juce::AudioFormatManager& formats, const RenderOptions& options)
        {
            // The returned reference points to a format owned by the manager, so the manager must
            // outlive it.
            auto* format = formats.findFormatForFileExtension (options.output.getFileExtension());

            if (format == nullptr)
                throw RenderError ("output must end in .wav, .aif, .aiff or .flac: " + options.output.getFullPathName());

            // The extension alone does not settle this: FLAC offers 16 and 24 bits here but not
            // 32, so "--bits 32" passes the command line and is refused at this point for a .flac
            // output.
            if (! format->getPossibleBitDepths().contains (options.bitDepth))
                throw RenderError (juce::String (options.bitDepth) + "-bit output is not possible as " + format->getFormatName());

            return *format;
        }

        std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& input)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

            if (reader == nullptr)
                throw RenderError ("cannot read the input as WAV, AIFF or FLAC audio: " + input.getFullPathName());

            if (reader->numChannels < 1 || reader->numChannels > 2)
                throw RenderError ("the input has " + juce::String (static_cast<int> (reader->numChannels))
                                   + " channels; only mono or stereo can be rendered: " + input.getFullPathName());

            if (reader->sampleRate < lowestSampleRate || reader->sampleRate > highestSampleRate)
                throw RenderError ("the input's sample rate of " + juce::String (reader->sampleRate, 0)
                                   + " Hz is outside 8000 to 384000 Hz: " + input.getFullPathName());

            // A length of zero is accepted. The render then consists of the tail alone, or of no
            // blocks at all when the tail is off.
            if (reader->lengthInSamples < 0)
                throw RenderError ("the input's length cannot be read: " + input.getFullPathName());

            return reader;
        }

        // Filters the known IDs down to those the loaded module really exposes, so the error
        // message does not suggest one that would fail too.
        juce::String knownParameterIds (juce::AudioPluginInstance& plugin)
        {
            juce::StringArray present;

            for (const auto& id : hosting::brasslingParameterIds())
                if (hosting::findParameter (plugin, id) != nullptr)
                    present.add (id);

            return present.joinIntoString (", ");
        }

        // Values go in before activation, so the plug-in starts on them
        // rather than ramping towards them over the first milliseconds.
        void applySettings (juce::AudioPluginInstance& plugin, const RenderOptions& options)
        {
            // Settings are applied in list order, so when an ID occurs twice the later value
            // stands. That is how a --set after a --preset changes one of its values.
            for (const auto& [id, plainValue] : options.settings)
            {
                auto* parameter = hosting::findParameter (plugin, id);

                if (parameter == nullptr)
                    throw RenderError ("unknown parameter \"" + id + "\" (known: " + knownParameterIds (plugin) + ")");

                juce::String error;
                // Turns the user's text, in the parameter's own units, into the 0 to 1 value that
                // setValue() takes. When there is no result, the reason is in error.
                const auto normalised = hosting::normalisedValueFor (*parameter, plainValue, error);

                if (! normalised)
                    throw RenderError (error);

                parameter->setValue (*normalised);
            }
        }

        // Returns a plug-in that is ready for processBlock(). The order matters: the bus layout,
        // the settings and the offline mode are all in place before prepareToPlay(), which
        // activates the plug-in with them.
        std::unique_ptr<juce::AudioPluginInstance> createPlugin (const RenderOptions& options,
                                                                 const juce::AudioFormatReader& reader)
        {
            juce::String error;
            auto hosted = hosting::loadPlugin (options.plugin, reader.sampleRate, options.blockSize, error);

            if (hosted.instance == nullptr)
                throw RenderError (error);

            auto& plugin = *hosted.instance;
            // Input and output get the same channel set, mono or stereo, because renderFile()
            // processes in one shared buffer and writes as many channels as it read.
            const auto channels = juce::AudioChannelSet::canonicalChannelSet (static_cast<int> (reader.numChannels));
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (channels);
            layout.outputBuses.add (channels);

            if (! plugin.setBusesLayout (layout))
                throw RenderError ("the plug-in refuses " + channels.getDescription().toLowerCase() + " in and out");

            applySettings (plugin, options);
            plugin.setNonRealtime (true);
            plugin.prepareToPlay (reader.sampleRate, options.blockSize);
            // The move must be written out: instance is a member of a local object, which return
            // does not move from by itself, and a unique_ptr cannot be copied.
            return std::move (hosted.instance);
        }

        // One NaN or infinity is enough to fail the block. renderFile() asks before it measures or
        // writes, so such a sample reaches neither the peak nor the output.
        bool allFinite (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (samples[i]))
                        return false;
            }

            return true;
        }
    }

    RenderSummary renderFile (const RenderOptions& options,
                              const ProgressCallback& progress,
                              const std::atomic<bool>& cancelled)
    {
        checkPaths (options);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        auto& outputFormat = outputFormatFor (formats, options);
        const auto reader = openInput (formats, options.input);
        const auto plugin = createPlugin (options, *reader);

        RenderSummary summary;
        summary.sampleRate = reader->sampleRate;
        summary.numChannels = static_cast<int> (reader->numChannels);
        summary.inputSamples = reader->lengthInSamples;
        // The tail is converted from seconds to samples at the input's rate: 0.5 s at 44100 Hz
        // gives 22050 samples.
        summary.tailSamples = options.renderTail ? juce::roundToInt (plugin->getTailLengthSeconds() * reader->sampleRate) : 0;
        summary.formatName = outputFormat.getFormatName();

        // Declared before the writer, so the writer has closed the file
        // before an unfinished temporary is deleted.
        juce::TemporaryFile temporary (options.output, juce::TemporaryFile::useHiddenFile);
        std::unique_ptr<juce::AudioFormatWriter> writer;

        if (auto stream = temporary.getFile().createOutputStream())
        {
            // On failure the result is null and the stream has not been taken over, so the
            // unique_ptr still has to delete it. Releasing it before the check would leak it and
            // keep the file open.
            writer.reset (outputFormat.createWriterFor (stream.get(), reader->sampleRate, static_cast<unsigned int> (summary.numChannels),
                                                        options.bitDepth, {}, 0));

            if (writer != nullptr)
                stream.release(); // the writer owns it now
        }

        if (writer == nullptr)
            throw RenderError ("cannot write " + options.output.getFullPathName());

        // The clock starts after the plug-in has loaded, so secondsTaken covers the processing and
        // the final move but not the start-up.
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        const auto totalSamples = summary.inputSamples + summary.tailSamples;
        juce::AudioBuffer<float> buffer (summary.numChannels, options.blockSize);
        juce::MidiBuffer midi;

        // The step is the size of the block just handled. With 1000 input samples, a tail of 500
        // and blocks of 512, the blocks are 512, 512 and 476 long, and position ends exactly on
        // 1500.
        for (juce::int64 position = 0; position < totalSamples; position += buffer.getNumSamples())
        {
            // Looked at once per block, so a block under way is finished first. A request that
            // arrives after the last block no longer stops the render, and the output is still put
            // in place.
            if (cancelled.load())
                throw RenderError ("interrupted; no output written");

            const auto blockLength = static_cast<int> (std::min<juce::int64> (options.blockSize, totalSamples - position));
            // The last argument keeps the existing allocation; the buffer was created at the full
            // block size, so a shorter last block fits into it.
            buffer.setSize (summary.numChannels, blockLength, false, false, true);
            // The buffer still holds the previous block's output. Clearing it supplies silence for
            // the tail and for the rest of a block in which the input ends.
            buffer.clear();

            if (position < summary.inputSamples)
            {
                // In the example above, the second block starts at 512 and takes the remaining 488
                // samples from the input; its last 24 stay silent.
                const auto fromInput = static_cast<int> (std::min<juce::int64> (blockLength, summary.inputSamples - position));

                if (! reader->read (&buffer, 0, fromInput, position, true, true))
                    throw RenderError ("reading the input failed at sample " + juce::String (position));
            }

            plugin->processBlock (buffer, midi);
            // The plug-in may leave events of its own in the buffer, which would otherwise go back
            // in as input with the next block.
            midi.clear();

            // The message says "near" because position is the start of the block, not the index of
            // the offending sample.
            if (! allFinite (buffer))
                throw RenderError ("the plug-in produced a non-finite sample near " + juce::String (position)
                                   + "; no output written");

            summary.peak = std::max (summary.peak, buffer.getMagnitude (0, blockLength));

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, blockLength))
                throw RenderError ("writing the output failed (disk full?): " + options.output.getFullPathName());

            // The callback may be empty, and calling an empty std::function throws. The fraction
            // uses the end of the block, so the last call reports exactly 1.
            if (progress)
                progress (static_cast<double> (position + blockLength) / static_cast<double> (totalSamples),
                          static_cast<double> (totalSamples) / summary.sampleRate);
        }

        plugin->releaseResources();
        writer.reset(); // flushes and closes, writing the final header

        // The writer has to be closed by now: the header must be final, and Windows does not
        // readily replace or move a file that is still open.
        if (! temporary.overwriteTargetFileWithTemporary())
            throw RenderError ("cannot move the finished render to " + options.output.getFullPathName());

        summary.secondsTaken = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
        return summary;
    }
}
