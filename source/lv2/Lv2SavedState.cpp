#include "Lv2Plugin.h"

#include <lv2/atom/atom.h>

#include <cstring>

// The saved state through LV2's state extension, as the first release saved
// it: the processor's whole state (SavedState.cpp) as one text property, the
// framework's base-64 form of its bytes, terminated by a zero byte.

namespace brassling::lv2
{
    juce::String stateKeyUri() { return juce::String (BRASSLING_LV2_URI) + ":StateString"; }

    LV2_State_Status Plugin::store (LV2_State_Store_Function storeValue, LV2_State_Handle handle)
    {
        juce::MemoryBlock state;
        guitar->getStateInformation (state);
        const auto text = state.toBase64Encoding();

        return storeValue (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString,
                           LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    // A state without the property (a preset of port values alone) leaves
    // the settings to the ports. One with it sets every parameter, and the
    // ports the host still holds count as seen (Plugin::takeSettingsFromPorts).
    LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieveValue, LV2_State_Handle handle)
    {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = retrieveValue (handle, stateKey, &size, &type, &flags);

        if (data == nullptr)
            return LV2_STATE_SUCCESS;

        if (type != atomString)
            return LV2_STATE_ERR_BAD_TYPE;

        juce::MemoryBlock state;

        if (! state.fromBase64Encoding (juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (juce::jmin (size, strnlen (static_cast<const char*> (data), size))))))
            return LV2_STATE_ERR_UNKNOWN;

        guitar->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        portsStaleAfterRestore.store (true, std::memory_order_release);
        return LV2_STATE_SUCCESS;
    }
}
