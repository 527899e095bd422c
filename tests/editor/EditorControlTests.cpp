/*
 * Works the editor's knobs, value boxes and toggle with made-up mouse and key input, or changes
 * parameters as a host would, and checks that both sides agree. The fixture adds a listener to the
 * processor that records what a host would be told, and the tests read its lists afterwards.
 * Expected ranges and texts come from a shared table in knob order, so one index serves knob,
 * table row and host parameter. Where a change arrives through the message queue, the test pumps
 * messages until it shows before checking the rest.
 */
#include "EditorTestSupport.h"
#include "ExpectedParameters.h"
#include "processor/ParameterIds.h"

#include <thread>

using namespace brassling::test;

namespace parameterIds = brassling::parameterIds;

// The knobs and the toggle against the parameters, as a host sees them: the
// normalised values it reads and the change and gesture notifications the
// wrapper forwards to it.

namespace
{
    // The toggle's place in the processor's parameter list, straight after the knobs at 0 to 4.
    constexpr int ensembleIndex = 5;

    // What a host hears from the processor: every parameter change and gesture.
    struct HostView : juce::AudioProcessorListener
    {
        // The lists have no lock. The test that changes parameters from a second thread joins it
        // before going on, so the appends don't overlap.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

        struct Change
        {
            int index;
            float value;
        };

        std::vector<Change> changes;
        std::vector<int> begun, ended;
    };

    // Builds an event in the target's own coordinates. The press point travels with every event
    // because a slider measures a drag from it.
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt,
                              bool buttonDown, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();

        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, 1, dragged };
    }

    // Presses on the dial, drags up by the given distance in steps, and lets go.
    void dragUp (juce::Slider& knob, float distance)
    {
        const auto start = juce::Point<float> (knob.getWidth() / 2.0f, 30.0f);
        knob.mouseDown (mouseAt (knob, start, start, true, false));

        // A distance of 50 gives ten drags, at 5, 10 and so on to 50. A distance of 12 would give
        // drags at 5 and 10, with the release at 12.
        for (float moved = 5.0f; moved <= distance; moved += 5.0f)
            knob.mouseDrag (mouseAt (knob, start.translated (0.0f, -moved), start, true, true));

        // The button is already up in a release event, but the event still counts as the end of a
        // drag.
        knob.mouseUp (mouseAt (knob, start.translated (0.0f, -distance), start, false, true));
    }

    // The slider makes its text box as a child label of its own, so it is found by type. Throwing
    // fails the test with a message instead of handing back a null reference.
    juce::Label& valueBox (juce::Slider& knob)
    {
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::runtime_error ("the knob has no value box");
    }

    // The five knobs' parameters lead the table, in the knobs' order.
    const auto& knobTable = brassling::test::expectedParameters;

    class EditorControls : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // Added after the base set-up, so notifications sent during that set-up are not
            // recorded.
            processor.addListener (&host);
        }

        // The host member is destroyed before the inherited parts of the fixture, so a listener
        // left registered would dangle in the processor.
        void TearDown() override { processor.removeListener (&host); }

        // Normalised from 0 to 1, not in the parameter's own units.
        float hostValue (int index) { return processor.getParameters()[index]->getValue(); }

        std::vector<float> allHostValues()
        {
            std::vector<float> values;
            for (auto* p : processor.getParameters())
                values.push_back (p->getValue());
            return values;
        }

        HostView host;
    };
} // namespace

TEST_F (EditorControls, WindowIsAFixed700By300FaceWithItsChildrenInPlace)
{
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_FALSE (editor->isResizable());
    ASSERT_EQ (editor->getNumChildComponents(), 6) << "five knobs and the toggle, and no resizer corner";

    EXPECT_EQ (toggle().getBounds(), juce::Rectangle<int> (25, 103, 280, 27));
    EXPECT_EQ (toggle().getButtonText(), brassling::test::expectedParameter (parameterIds::ensemble).name);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        // Knobs are 122 wide with gaps of 10. Knob 4 starts at 553 and ends at 675, which leaves
        // the same 25-pixel margin on the right of the 700-pixel window as on the left.
        EXPECT_EQ (knob (i).getBounds(), juce::Rectangle<int> (25 + 132 * i, 143, 122, 90));
        EXPECT_EQ (knob (i).getName(), knobTable[i].name) << "the caption painted under the knob";
    }
}

// What a user sees of a knob: a gold arc that grows with its value. (The
// value box below is checked by typing into it.)
TEST_F (EditorControls, EachKnobShowsItsValueAsAGoldArc)
{
    const juce::Colour gold (0xffffc96c);

    const auto goldPixelsOf = [&] (int index) {
        juce::Image face (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (face);
        // Painting the editor with its children puts each knob at its place in the window, so its
        // bounds in the editor can be used directly on the image.
        editor->paintEntireComponent (g, false);

        int count = 0;
        const auto bounds = knob (index).getBounds();

        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                count += face.getPixelAt (x, y) == gold ? 1 : 0;

        return count;
    };

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (knobTable[i].id);
        auto& p = parameter (knobTable[i].id);

        // The picture is taken with no messages pumped in between, so a knob has to follow a
        // change made on this thread at once.
        p.setValueNotifyingHost (0.0f);
        const auto atMinimum = goldPixelsOf (i);
        p.setValueNotifyingHost (0.5f);
        const auto atHalf = goldPixelsOf (i);
        p.setValueNotifyingHost (1.0f);
        const auto atMaximum = goldPixelsOf (i);

        EXPECT_GT (atHalf, 50);
        EXPECT_GT (atMaximum, atHalf + 50);
        // Gold that shows at the minimum is tolerated as long as the half-way arc has more of it.
        EXPECT_LT (atMinimum, atHalf);
    }
}

TEST_F (EditorControls, EachKnobTakesItsRangeValueAndTextFromItsParameter)
{
    for (int i = 0; i < 5; ++i)
    {
        const auto& expected = knobTable[i];
        SCOPED_TRACE (expected.id);
        auto& k = knob (i);
        EXPECT_DOUBLE_EQ (k.getMinimum(), expected.minimum);
        EXPECT_DOUBLE_EQ (k.getMaximum(), expected.maximum);
        // Compared as floats because 0.01f widened to double is not the double 0.01.
        EXPECT_FLOAT_EQ (static_cast<float> (k.getInterval()), 0.01f);
        EXPECT_DOUBLE_EQ (k.getValue(), parameter (expected.id).convertFrom0to1 (parameter (expected.id).getValue()));
        EXPECT_EQ (valueBox (k).getText(), expected.defaultText);
    }

    EXPECT_FALSE (toggle().getToggleState());
}

TEST_F (EditorControls, ANewWindowShowsTheCurrentValues)
{
    // The values are set while no window exists, so the new controls can't learn them from change
    // notifications and must read them on opening.
    closeEditor();

    for (int i = 0; i < 5; ++i)
        parameter (knobTable[i].id).setValueNotifyingHost (0.25f);

    parameter (parameterIds::ensemble).setValueNotifyingHost (1.0f);
    openEditor();

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (knobTable[i].id);
        // Input runs from -12 over a span of 42, so a quarter of the way is -12 + 10.5 = -1.5 and
        // its box reads "-1.50". The tolerance of 0.005 is half the knob's 0.01 step.
        const auto expected = knobTable[i].minimum + 0.25 * (knobTable[i].maximum - knobTable[i].minimum);
        EXPECT_NEAR (knob (i).getValue(), expected, 0.005);
        EXPECT_EQ (valueBox (knob (i)).getText(), juce::String (expected, 2));
    }

    EXPECT_TRUE (toggle().getToggleState());
}

TEST_F (EditorControls, DraggingAKnobChangesItsParameterAsOneGesture)
{
    // Brilliance runs 0 to 1: a 50-pixel drag up turns it a fifth of the way.
    const auto before = hostValue (2);
    dragUp (knob (2), 50.0f);

    EXPECT_NEAR (hostValue (2), before + 0.2f, 0.02f);
    EXPECT_FLOAT_EQ (processor.brightnessParam->load(), static_cast<float> (knob (2).getValue()));

    ASSERT_FALSE (host.changes.empty());
    for (const auto& change : host.changes)
        EXPECT_EQ (change.index, 2) << "only the dragged knob's parameter may change";

    // The last value the host heard must be the one the parameter holds, or the host would be left
    // with a stale value.
    EXPECT_FLOAT_EQ (host.changes.back().value, hostValue (2));
    // Comparing whole lists demands exactly one begin and one end, however many drag steps lie
    // between them.
    EXPECT_EQ (host.begun, std::vector<int> { 2 });
    EXPECT_EQ (host.ended, std::vector<int> { 2 });
}

TEST_F (EditorControls, TypingIntoAValueBoxSetsItsParameter)
{
    auto& box = valueBox (knob (0));
    // The label has no text editor until it is told to show one, so the pointer is fetched
    // afterwards.
    box.showEditor();
    auto* typing = box.getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);

    // With the old text selected, the insertion replaces it instead of adding to it. Return then
    // commits the new text.
    typing->selectAll();
    typing->insertTextAtCaret ("12");
    typing->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.inputParam->load() == 12.0f; }))
        << "input is " << processor.inputParam->load();
    // 12 lies 24 above the minimum of -12, and 24 / 42 is about 0.571.
    EXPECT_NEAR (hostValue (0), (12.0f + 12.0f) / 42.0f, 1e-6f);
    EXPECT_EQ (valueBox (knob (0)).getText(), "12.00");
    ASSERT_FALSE (host.changes.empty());
    EXPECT_EQ (host.changes.back().index, 0);
}

TEST_F (EditorControls, ClickingTheToggleSwitchesTheEnsembleOnAndOff)
{
    // A triggered click is posted as a message, so nothing has changed yet when the call returns.
    toggle().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hostValue (ensembleIndex) == 1.0f; }));
    EXPECT_EQ (processor.ensembleParam->load(), 1.0f);
    ASSERT_FALSE (host.changes.empty());
    EXPECT_EQ (host.changes.back().index, ensembleIndex);

    toggle().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hostValue (ensembleIndex) == 0.0f; }));
    EXPECT_EQ (processor.ensembleParam->load(), 0.0f);
}

TEST_F (EditorControls, HostChangesMoveTheControlsFromAnyThread)
{
    struct Case
    {
        const char* from;
        bool onMessageThread;
        float normalised;
    };

    // 0.5 sits right on the toggle's threshold and counts as on.
    const Case cases[] = { { "message thread", true, 0.5f }, { "audio thread", false, 0.75f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);

        auto automate = [&] {
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (c.normalised);
        };

        if (c.onMessageThread)
            automate();
        else
            std::thread (automate).join();

        // Updates from other threads reach the controls on the message thread.
        const auto ensembleOn = c.normalised >= 0.5f;
        // Waits for all the controls together, since they may not arrive in the same message. The
        // checks that follow work out the values again from the table's range, without the
        // parameter's own conversion: input at 0.75 is -12 + 31.5 = 19.5, shown as "19.50".
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            for (int i = 0; i < 5; ++i)
                if (std::abs (knob (i).getValue() - parameter (knobTable[i].id).convertFrom0to1 (c.normalised)) > 1e-6)
                    return false;
            return toggle().getToggleState() == ensembleOn;
        }));

        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (knobTable[i].id);
            const auto expected = knobTable[i].minimum + c.normalised * (knobTable[i].maximum - knobTable[i].minimum);
            EXPECT_NEAR (knob (i).getValue(), expected, 0.005);
            EXPECT_EQ (valueBox (knob (i)).getText(), juce::String (expected, 2));
        }
    }
}

TEST_F (EditorControls, OpeningAndClosingTheWindowChangesNoParameter)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.3f);

    // Updates still queued from the changes above must land before the baseline is taken, or they
    // would be blamed on the window.
    pumpMessages (50);
    const auto values = allHostValues();
    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);
    // Drops the notifications of the set-up, so that any left at the end came from opening and
    // closing.
    host.changes.clear();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        closeEditor();
        pumpMessages (20);
        openEditor();
        // Messages are pumped after each opening and closing to let a delayed write to a parameter
        // show itself.
        pumpMessages (20);
        EXPECT_EQ (allHostValues(), values);
    }

    closeEditor();
    pumpMessages (20);

    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
    // A value altered and put back between two looks would pass the comparisons above, but it
    // would still be recorded here.
    EXPECT_TRUE (host.changes.empty()) << host.changes.size() << " parameter changes reached the host";
}
