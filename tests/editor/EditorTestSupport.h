#pragma once

#include "DisplayConnection.h"
#include "MessageLoop.h"
#include "editor/GuitarEditor.h"
#include "processor/BrasslingGuitar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A processor with its editor opened the way a host opens it, through
// createEditor.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (brassling::test::displayIsReachable()) << brassling::test::needsDisplayMessage;
        openEditor();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<GuitarEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr) << "createEditor must build a GuitarEditor";
    }

    void closeEditor() { editor.reset(); }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Children in the order the editor adds them: five knobs, then the toggle.
    juce::Slider& knob (int index) { return dynamic_cast<juce::Slider&> (*editor->getChildComponent (index)); }
    juce::ToggleButton& toggle() { return dynamic_cast<juce::ToggleButton&> (*editor->getChildComponent (5)); }

    BrasslingGuitar processor;
    std::unique_ptr<GuitarEditor> editor;
};
