#include "HostedComponentState.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace brassling::presets
{
    namespace
    {
        // The bundle's folder for this build's processor, as the framework
        // names it when it builds the module.
#if defined(__aarch64__)
        constexpr const char* binaryFolder = "aarch64-linux";
#else
        constexpr const char* binaryFolder = "x86_64-linux";
#endif

        juce::File moduleBinary (const juce::File& bundle)
        {
            const auto binaries = bundle.getChildFile ("Contents").getChildFile (binaryFolder);
            return binaries.getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        }

        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

            Steinberg::Vst::IComponent* component = nullptr;
        };

        Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
        {
            ComponentFinder finder;
            plugin.getExtensions (finder);
            return finder.component;
        }

        juce::MemoryBlock bytesOf (Steinberg::MemoryStream& stream)
        {
            return { stream.getData(), static_cast<size_t> (stream.getSize()) };
        }
    }

    juce::String processorClassId (const juce::File& bundle, juce::String& error)
    {
        juce::DynamicLibrary library;

        if (! library.open (moduleBinary (bundle).getFullPathName()))
        {
            error = "cannot open " + moduleBinary (bundle).getFullPathName();
            return {};
        }

        using GetFactory = Steinberg::IPluginFactory* (*) ();
        const auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        auto* factory = getFactory != nullptr ? getFactory() : nullptr;

        if (factory == nullptr)
        {
            error = "the module has no class factory";
            return {};
        }

        juce::String classId;

        for (Steinberg::int32 i = 0; i < factory->countClasses() && classId.isEmpty(); ++i)
        {
            Steinberg::PClassInfo info;

            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                char text[33] {};
                Steinberg::FUID::fromTUID (info.cid).toString (text);
                classId = text;
            }
        }

        factory->release();

        if (classId.isEmpty())
            error = "the module's factory has no audio effect class";

        return classId;
    }

    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
    {
        auto* component = componentOf (plugin);

        if (component == nullptr)
            return {};

        auto* stream = new Steinberg::MemoryStream();
        juce::MemoryBlock state;

        if (component->getState (stream) == Steinberg::kResultOk)
            state = bytesOf (*stream);

        stream->release();
        return state;
    }
}
