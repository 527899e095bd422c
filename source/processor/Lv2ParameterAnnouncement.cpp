#include "Lv2ParameterAnnouncement.h"

void announceParameterValuesToLv2Host (juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    // The value is the current one, so no listener sees a change of value;
    // the wrapper only marks each parameter for its next block's messages.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
