#include "Lv2EditorWindow.h"

#include <limits>

namespace brassling::lv2
{
    EditorWindow::EditorWindow (Plugin& pluginToShow, LV2UI_Write_Function write, LV2UI_Controller hostController,
                                void* parentWindow, const LV2UI_Resize* resizeFeature)
        : plugin (pluginToShow),
          writeToHost (write),
          controller (hostController),
          hostResize (resizeFeature),
          editor (pluginToShow.processor().createEditorIfNeeded())
    {
        hostValues.fill (std::numeric_limits<float>::quiet_NaN());

        setOpaque (true);
        setSize (editor->getWidth(), editor->getHeight());
        addAndMakeVisible (*editor);
        addToDesktop (0, parentWindow);
        editor->addComponentListener (this);
        setVisible (true);
        askHostForEditorSize();
    }

    EditorWindow::~EditorWindow()
    {
        editor->removeComponentListener (this);
        plugin.processor().editorBeingDeleted (editor.get());
        editor.reset();
    }

    void EditorWindow::portChanged (uint32_t port, uint32_t size, uint32_t format, const void* data)
    {
        if (format == 0 && size == sizeof (float) && lv2Ports::isSetting (port))
            hostValues[lv2Ports::settingOf (port)] = *static_cast<const float*> (data);
    }

    int EditorWindow::idle()
    {
        messageLoop.dispatchPending();
        writeValuesPortsDoNotHold();
        return 0;
    }

    // Only a port value the plug-in has seen is compared: one the host has
    // just written has not reached run() yet. Values are compared as the
    // parameter holds them, in its steps, so automation between the steps
    // is not written back.
    void EditorWindow::writeValuesPortsDoNotHold()
    {
        for (size_t i = 0; i < lv2Ports::numSettings; ++i)
        {
            const auto hostValue = hostValues[i];

            if (std::isnan (hostValue) || hostValue != plugin.portValueSeen (i))
                continue;

            auto* parameter = plugin.processor().parameters.getParameter (parameterIds::all[i]);
            const auto asTheParameterHoldsIt = parameter->convertFrom0to1 (parameter->convertTo0to1 (hostValue));
            auto value = plugin.settingValue (i);

            if (value == asTheParameterHoldsIt)
                continue;

            hostValues[i] = value;
            writeToHost (controller, lv2Ports::ofSetting (i), sizeof (float), 0, &value);
        }
    }

    int EditorWindow::resizeTo (int width, int height)
    {
        juce::ignoreUnused (width, height);
        askHostForEditorSize();
        return 0;
    }

    void EditorWindow::resized()
    {
        editor->setTopLeftPosition (0, 0);
    }

    void EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
    {
        if (wasResized)
            askHostForEditorSize();
    }

    void EditorWindow::askHostForEditorSize()
    {
        setSize (editor->getWidth(), editor->getHeight());

        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
    }
}
