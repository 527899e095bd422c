#include "ChannelLayouts.h"
#include "GuitarClip.h"
#include "MessageLoop.h"

#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace brassling::test;

namespace parameterIds = brassling::parameterIds;

// Several instances used at once the way hosts use them: each renders the
// guitar recording on its own audio thread, another thread saves and restores
// their state and automates their parameters, and the message thread opens,
// paints and closes their editors. Built with ThreadSanitizer this is the
// data-race test; in every build it checks that the output stays finite and
// that each instance ends with the parameters of the last state restored.

namespace
{
    const auto& parameterIds = parameterIds::all;
    constexpr int numParameters = static_cast<int> (parameterIds::all.size());

    struct Values
    {
        float v[numParameters];

        bool operator== (const Values& other) const { return std::memcmp (v, other.v, sizeof (v)) == 0; }
    };

    void PrintTo (const Values& values, std::ostream* os)
    {
        for (auto value : values.v)
            *os << value << ' ';
    }

    Values valuesOf (BrasslingGuitar& processor)
    {
        Values values {};
        for (int i = 0; i < numParameters; ++i)
            values.v[i] = processor.parameters.getRawParameterValue (parameterIds[i])->load();
        return values;
    }

    void restore (BrasslingGuitar& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    struct Setup
    {
        brassling::test::ChannelCounts channels;
        int blockSize;
    };

    // One instance per layout the plug-in plays in, each with a block size a
    // host might use.
    constexpr Setup setups[] = { { brassling::test::acceptedChannelCounts[0], 64 },
                                 { brassling::test::acceptedChannelCounts[1], 256 },
                                 { brassling::test::acceptedChannelCounts[2], 1000 } };
    static_assert (std::size (setups) == std::size (brassling::test::acceptedChannelCounts));
    constexpr int numInstances = static_cast<int> (std::size (setups));

    // A thread of the test's own: runs its body until told to stop, and is
    // joined when stopped or destroyed. Declared last in its owner, so that it
    // is joined before the owner's other members go.
    class Worker
    {
    public:
        ~Worker() { stop(); }

        void start (std::function<void()> body) { thread = std::thread (std::move (body)); }
        bool stopping() const { return stopRequested; }

        void stop()
        {
            stopRequested = true;
            if (thread.joinable())
                thread.join();
        }

    private:
        std::atomic<bool> stopRequested { false };
        std::thread thread;
    };

    // A host's audio thread: the recording, looped, block after block, as
    // fast as the instance renders it, into a buffer laid out as the host's
    // buses are.
    class AudioThread
    {
    public:
        AudioThread (BrasslingGuitar& processorToRun, const std::vector<float>& recordingToPlay, Setup setupToUse, std::size_t startAt)
            : processor (processorToRun), recording (recordingToPlay), setup (setupToUse), position (startAt % recordingToPlay.size()),
              buffer (std::max (setupToUse.channels.inputs, setupToUse.channels.outputs), setupToUse.blockSize)
        {
            worker.start ([this] { run(); });
        }

        void stop() { worker.stop(); }

        bool outputStayedFinite() const { return finite; }
        bool outputWasHeard() const { return heard; }
        long blocksRendered() const { return blocks; }

    private:
        void run()
        {
            juce::MidiBuffer midi;

            while (! worker.stopping())
            {
                fillFromRecording();
                processor.processBlock (buffer, midi);
                checkOutput();
                ++blocks;
            }
        }

        void fillFromRecording()
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = recording[position];
                position = (position + 1) % recording.size();

                for (int channel = 0; channel < setup.channels.inputs; ++channel)
                    buffer.setSample (channel, i, sample);

                // A stereo output bus over a mono input: the host's second
                // channel holds whatever it held; the plug-in must not care.
                for (int channel = setup.channels.inputs; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, 0.25f);
            }
        }

        void checkOutput()
        {
            for (int channel = 0; channel < setup.channels.outputs; ++channel)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto sample = buffer.getSample (channel, i);

                    if (! std::isfinite (sample))
                        finite = false;
                    else if (std::abs (sample) > 1.0e-3f)
                        heard = true;
                }
            }
        }

        BrasslingGuitar& processor;
        const std::vector<float>& recording;
        const Setup setup;
        std::size_t position;
        juce::AudioBuffer<float> buffer;

        std::atomic<bool> finite { true };
        std::atomic<bool> heard { false };
        std::atomic<long> blocks { 0 };
        Worker worker;
    };

    // The host's other worker: saves and restores state (whole, damaged and
    // its own), and automates parameters, on every instance in random order.
    // When told to stop it restores one known state into each instance and
    // leaves them so.
    class StateThread
    {
    public:
        StateThread (std::vector<BrasslingGuitar*> instancesToUse, const std::vector<juce::MemoryBlock>& statesToRestore)
            : instances (std::move (instancesToUse)), states (statesToRestore)
        {
            worker.start ([this] { run(); });
        }

        void stop() { worker.stop(); }

        // Which of the states each instance was left with.
        const std::vector<std::size_t>& finalStates() const { return lastRestored; }
        long operations() const { return count; }

    private:
        void run()
        {
            std::mt19937 random (20240611u);

            while (! worker.stopping())
            {
                auto& processor = *instances[random() % instances.size()];
                doSomething (processor, random);
                ++count;
            }

            for (std::size_t i = 0; i < instances.size(); ++i)
            {
                lastRestored.push_back ((i + static_cast<std::size_t> (count)) % states.size());
                restore (*instances[i], states[lastRestored.back()]);
            }
        }

        void doSomething (BrasslingGuitar& processor, std::mt19937& random)
        {
            switch (random() % 5)
            {
                case 0:
                {
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    restore (processor, saved);
                    break;
                }

                case 1:
                    restore (processor, states[random() % states.size()]);
                    break;

                case 2:
                {
                    // A state cut short, as a damaged project holds it.
                    const auto& whole = states[random() % states.size()];
                    restore (processor, juce::MemoryBlock (whole.getData(), random() % whole.getSize()));
                    break;
                }

                default:
                {
                    // Host automation, from this thread rather than the message thread.
                    auto* parameter = processor.parameters.getParameter (parameterIds[random() % numParameters]);
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (static_cast<float> (random() % 1001) / 1000.0f);
                    parameter->endChangeGesture();
                    break;
                }
            }
        }

        std::vector<BrasslingGuitar*> instances;
        const std::vector<juce::MemoryBlock>& states;
        std::vector<std::size_t> lastRestored;
        std::atomic<long> count { 0 };
        Worker worker;
    };

    bool setLayout (BrasslingGuitar& processor, Setup setup)
    {
        return brassling::test::setLayout (processor, setup.channels.inputs, setup.channels.outputs);
    }

    // Saved states with every parameter somewhere else.
    std::vector<juce::MemoryBlock> makeStates (int howMany)
    {
        std::vector<juce::MemoryBlock> states;
        std::mt19937 random (7u);

        for (int s = 0; s < howMany; ++s)
        {
            BrasslingGuitar source;
            for (const auto* id : parameterIds)
                source.parameters.getParameter (id)->setValueNotifyingHost (static_cast<float> (random() % 101) / 100.0f);

            states.emplace_back();
            source.getStateInformation (states.back());
        }

        return states;
    }

    // Opens an instance's editor as a host does, lets its timer and its
    // controls' updates run, paints it whole, and closes it.
    void openPaintAndClose (BrasslingGuitar& processor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // A real window when there is a display to put it on.
        if (BRASSLING_STRESS_WINDOWS && std::getenv ("DISPLAY") != nullptr)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        pumpMessages (10);

        juce::Image face (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (face);
        editor->paintEntireComponent (g, false);

        pumpMessages (5);

        // As the wrapper closes a window: first tell the processor, then delete.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

TEST (ConcurrentHosting, InstancesRenderWhileStateParametersAndEditorsChurn)
{
    const auto recording = brassling::test::readClip (brassling::test::nylonScaleWav()).firstChannel;
    ASSERT_GT (recording.size(), 48000u) << "the guitar recording in testdata/ could not be read";

    const auto states = makeStates (8);

    std::vector<std::unique_ptr<BrasslingGuitar>> instances;
    for (const auto& setup : setups)
    {
        instances.push_back (std::make_unique<BrasslingGuitar>());
        ASSERT_TRUE (setLayout (*instances.back(), setup));
        instances.back()->prepareToPlay (48000.0, setup.blockSize);
    }

    std::vector<std::unique_ptr<AudioThread>> audioThreads;
    for (int i = 0; i < numInstances; ++i)
        audioThreads.push_back (std::make_unique<AudioThread> (*instances[static_cast<size_t> (i)], recording, setups[i], static_cast<std::size_t> (i) * 100000u));

    std::vector<BrasslingGuitar*> shared;
    for (auto& instance : instances)
        shared.push_back (instance.get());

    StateThread stateThread (shared, states);

    int editorsOpened = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 3000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        for (auto& instance : instances)
        {
            openPaintAndClose (*instance);
            ++editorsOpened;
        }
    }

    stateThread.stop();

    for (auto& thread : audioThreads)
        thread->stop();

    // Whatever the controls were told while the threads ran arrives now, and
    // must not move a parameter.
    pumpMessages (50);

    std::cout << "  " << editorsOpened << " editors opened, " << stateThread.operations() << " state and parameter operations, blocks rendered:";
    for (auto& thread : audioThreads)
        std::cout << ' ' << thread->blocksRendered();
    std::cout << std::endl;

    EXPECT_GT (editorsOpened, numInstances);
    EXPECT_GT (stateThread.operations(), 100);

    for (int i = 0; i < numInstances; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        const auto& audio = *audioThreads[static_cast<size_t> (i)];
        EXPECT_GT (audio.blocksRendered(), 10);
        EXPECT_TRUE (audio.outputStayedFinite());
        EXPECT_TRUE (audio.outputWasHeard());

        BrasslingGuitar reference;
        restore (reference, states[stateThread.finalStates()[static_cast<size_t> (i)]]);
        EXPECT_EQ (valuesOf (*instances[static_cast<size_t> (i)]), valuesOf (reference));
        EXPECT_EQ (instances[static_cast<size_t> (i)]->getActiveEditor(), nullptr);
    }
}

// Shows that the race detector is awake in the build that runs the test above:
// the sanitizer script runs this disabled test on purpose and expects
// ThreadSanitizer to stop it.
TEST (ConcurrentHosting, DISABLED_AnUnguardedCounterIsCaught)
{
    int counter = 0; // shared without synchronisation on purpose
    std::thread other ([&counter] { for (int i = 0; i < 1000; ++i) ++counter; });
    for (int i = 0; i < 1000; ++i)
        ++counter;
    other.join();
    EXPECT_GT (counter, 0);
}
