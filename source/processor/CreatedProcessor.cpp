/*
 * Holds one non-owning pointer per thread; taking it empties the slot, so a second take gives
 * null.
 */
#include "CreatedProcessor.h"

#include <utility>

namespace
{
    thread_local juce::AudioProcessor* createdProcessor = nullptr;
}

void noteCreatedProcessor (juce::AudioProcessor* processor) { createdProcessor = processor; }

juce::AudioProcessor* takeCreatedProcessor()
{
    return std::exchange (createdProcessor, nullptr);
}
