#pragma once

#include "Lv2MessageLoop.h"
#include "Lv2Plugin.h"

#include <lv2/ui/ui.h>

#include <array>
#include <cmath>
#include <memory>

// The plug-in's window in an LV2 host: the same editor the VST3 hosts show,
// embedded in the window the host gives (ui:parent), on the instance the host
// runs (instance-access), its pitch readout reading the engine as it does in
// every format. The host's UI thread drives the framework's messages through
// the idle calls.
//
// The host's ports and the plug-in's values meet here: a port the host moves
// is taken by run() and reaches the knobs through the parameter listeners; a
// knob turned, or a state restored, gives the plug-in a value that differs
// from a port value it has already seen, and that value is written to the
// port, so the host's controls and automation follow the window.
namespace brassling::lv2
{
    class EditorWindow : private juce::Component,
                         private juce::ComponentListener
    {
    public:
        EditorWindow (Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
                      void* parentWindow, const LV2UI_Resize* hostResize);
        ~EditorWindow() override;

        EditorWindow (const EditorWindow&) = delete;
        EditorWindow& operator= (const EditorWindow&) = delete;

        void* nativeWindow() { return getWindowHandle(); }

        // A port's value as the host has it.
        void portChanged (uint32_t port, uint32_t size, uint32_t format, const void* data);

        // The host's idle call: the framework's messages, then the ports the
        // plug-in's values have moved away from.
        int idle();

        // The host asks for another size; the editor's is fixed.
        int resizeTo (int width, int height);

    private:
        void resized() override;
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
        void askHostForEditorSize();
        void writeValuesPortsDoNotHold();

        WindowMessageLoop messageLoop;
        Plugin& plugin;
        LV2UI_Write_Function writeToHost;
        LV2UI_Controller controller;
        const LV2UI_Resize* hostResize;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::array<float, lv2Ports::numSettings> hostValues;
    };
}
