// The LV2 module's two entry points: lv2_descriptor for the plug-in (its
// ports and the state extension) and lv2ui_descriptor for its window. The
// host's C calls are handed to brassling::lv2::Plugin and EditorWindow.

#include "Lv2EditorWindow.h"
#include "Lv2Plugin.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>

#include <cstring>

namespace
{
    using brassling::lv2::EditorWindow;
    using brassling::lv2::Plugin;

    template <typename Data>
    Data* featureData (const LV2_Feature* const* features, const char* uri)
    {
        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return static_cast<Data*> ((*feature)->data);

        return nullptr;
    }

    // The block length the host bounds its blocks by, from its options.
    int maximumBlockLength (const LV2_Options_Option* options, const LV2_URID_Map& map)
    {
        const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
        const auto intType = map.map (map.handle, LV2_ATOM__Int);

        for (auto option = options; option != nullptr && option->key != 0; ++option)
            if (option->key == key && option->type == intType && option->size == sizeof (int32_t))
                return *static_cast<const int32_t*> (option->value);

        return 0;
    }

    Plugin& pluginOf (LV2_Handle handle) { return *static_cast<Plugin*> (handle); }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        const auto* map = featureData<LV2_URID_Map> (features, LV2_URID__map);
        const auto* options = featureData<const LV2_Options_Option> (features, LV2_OPTIONS__options);

        if (map == nullptr || options == nullptr || sampleRate <= 0.0)
            return nullptr;

        const auto maximumBlock = maximumBlockLength (options, *map);

        if (maximumBlock <= 0)
            return nullptr;

        return new Plugin (sampleRate, maximumBlock, *map);
    }

    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    {
        return pluginOf (handle).store (store, state);
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    {
        return pluginOf (handle).restore (retrieve, state);
    }

    const void* pluginExtension (const char* uri)
    {
        static const LV2_State_Interface state { saveState, restoreState };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    const juce::String windowUri = juce::String (BRASSLING_LV2_URI) + ":UI";

    EditorWindow& windowOf (LV2UI_Handle handle) { return *static_cast<EditorWindow*> (handle); }

    LV2UI_Handle instantiateWindow (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                    LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        auto* plugin = featureData<Plugin> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = featureData<void> (features, LV2_UI__parent);

        if (plugin == nullptr || parent == nullptr || write == nullptr)
            return nullptr;

        auto* window = new EditorWindow (*plugin, write, controller, parent, featureData<const LV2UI_Resize> (features, LV2_UI__resize));
        *widget = window->nativeWindow();
        return window;
    }

    const void* windowExtension (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return windowOf (handle).idle(); } };
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height) {
                                              return windowOf (handle).resizeTo (width, height);
                                          } };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;

        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;

        return nullptr;
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor {
        BRASSLING_LV2_URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data) { pluginOf (handle).connect (port, data); },
        nullptr,
        [] (LV2_Handle handle, uint32_t numSamples) { pluginOf (handle).run (numSamples); },
        nullptr,
        [] (LV2_Handle handle) { delete &pluginOf (handle); },
        pluginExtension,
    };

    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        windowUri.toRawUTF8(),
        instantiateWindow,
        // The window is taken down on the framework's message thread, the
        // host's UI thread, like every window of the framework.
        [] (LV2UI_Handle handle) {
            const brassling::lv2::WindowMessageLoop messageLoop;
            delete &windowOf (handle);
        },
        [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* data) {
            windowOf (handle).portChanged (port, size, format, data);
        },
        windowExtension,
    };

    return index == 0 ? &descriptor : nullptr;
}
