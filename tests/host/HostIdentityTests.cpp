// What a host reads of the module before it plays a note: the factory's
// identity, the description a DAW lists, and the seven parameters.

#include "BuiltModule.h"
#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "Vst3Interfaces.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <type_traits>
#include <vector>

namespace
{
    using namespace Steinberg;

#if ! JUCE_WINDOWS
// The VST3 bundle's folder for Linux binaries is named by the processor
// the module is built for.
#if defined(__aarch64__)
    constexpr const char* linuxBinaryFolder = "Contents/aarch64-linux";
#elif defined(__x86_64__)
    constexpr const char* linuxBinaryFolder = "Contents/x86_64-linux";
#else
#error "the VST3 bundle's folder for this processor is not known here"
#endif
#endif

    // The module's own factory, asked directly, as a host's scanner does:
    // open the library, enter the module, get the factory; and in reverse.
    struct ModuleFactory
    {
        using EntryFunction = bool (PLUGIN_API*) (void*);
        using ExitFunction = bool (PLUGIN_API*)();
        using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();

#if JUCE_WINDOWS
        // Windows: the DLL inside the bundle, entered with InitDll and left
        // with ExitDll, which take no arguments.
        using WindowsEntryFunction = bool (PLUGIN_API*)();

        explicit ModuleFactory (const juce::File& bundle)
        {
            const auto library = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
            handle = LoadLibraryW (library.getFullPathName().toWideCharPointer());

            if (handle == nullptr)
                return;

            auto* enter = reinterpret_cast<WindowsEntryFunction> (symbol ("InitDll"));
            entered = enter != nullptr && enter();

            if (auto* getFactory = reinterpret_cast<FactoryFunction> (symbol ("GetPluginFactory")); entered && getFactory != nullptr)
                factory = getFactory();
        }

        ~ModuleFactory()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto* exit = reinterpret_cast<ExitFunction> (symbol ("ExitDll")))
                    exit();

            if (handle != nullptr)
                FreeLibrary (static_cast<HMODULE> (handle));
        }

        void* symbol (const char* name) const
        {
            return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
        }
#else
        explicit ModuleFactory (const juce::File& bundle)
        {
            const auto library = bundle.getChildFile (linuxBinaryFolder)
                                     .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
            handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
                return;

            auto* enter = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
            entered = enter != nullptr && enter (handle);

            if (auto* getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory")); entered && getFactory != nullptr)
                factory = getFactory();
        }

        ~ModuleFactory()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto* exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit")))
                    exit();

            if (handle != nullptr)
                dlclose (handle);
        }
#endif

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };

    juce::String fromUtf16 (const Vst::TChar* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }
}

TEST (HostIdentity, TheFactoryNamesTheVendorAndRegistersAnEffectAndItsController)
{
    ModuleFactory module (brassling::test::builtModule());
#if JUCE_WINDOWS
    ASSERT_NE (module.handle, nullptr) << "LoadLibrary failed, error " << GetLastError();
#else
    ASSERT_NE (module.handle, nullptr) << dlerror();
#endif
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "VORQ");
    EXPECT_STREQ (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, PFactoryInfo::kUnicode);

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&factory3)), kResultOk);

    // The effect and its controller. JUCE 8's wrapper registers a third class
    // after them, its plug-in compatibility class (the VST3 way to say which
    // older plug-ins' projects this one can load); JUCE 7's has none.
    const char* expectedCategories[] = { kVstAudioEffectClass, kVstComponentControllerClass };
#if JUCE_MAJOR_VERSION >= 8
    ASSERT_EQ (factory3->countClasses(), 3);
    PClassInfoW compatibility;
    ASSERT_EQ (factory3->getClassInfoUnicode (2, &compatibility), kResultOk);
    EXPECT_STREQ (compatibility.category, kPluginCompatibilityClass);
    EXPECT_EQ (fromUtf16 (compatibility.name), "Brassling Guitar");
#else
    ASSERT_EQ (factory3->countClasses(), 2);
#endif

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (expectedCategories[index]);
        PClassInfoW info;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &info), kResultOk);

        EXPECT_STREQ (info.category, expectedCategories[index]);
        EXPECT_EQ (fromUtf16 (info.name), "Brassling Guitar");
        EXPECT_EQ (fromUtf16 (info.vendor), "VORQ");
        EXPECT_EQ (fromUtf16 (info.version), "1.0.0");
        EXPECT_STREQ (info.subCategories, "Fx|Pitch Shift");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
    }

    factory3->release();
}

using HostIdentityTest = HostedPluginTest;

TEST_F (HostIdentityTest, TheDescriptionIsAnEffectNamedByItsVendor)
{
    const auto& description = hosted.description;

    EXPECT_EQ (description.name, "Brassling Guitar");
    EXPECT_EQ (description.manufacturerName, "VORQ");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Pitch Shift");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin().getName(), "Brassling Guitar");
    EXPECT_FALSE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());
}

// What hosts store to find the plug-in again in a project or a plug-in list:
// the processor's VST3 class ID, and in a framework-based host the uniqueId
// made from it, are the same on every platform. The framework's older
// deprecatedUid adds up the class ID's bytes as they lie in memory (COM
// order on Windows) as char, signed on x86-64 and unsigned on 64-bit ARM, so
// it differs between platforms; such a host matches a stored description by
// either number, and names it by the uniqueId.
TEST_F (HostIdentityTest, TheIdsHostsStoreAreTheSameOnEveryPlatform)
{
    ModuleFactory module (moduleUnderTest());
    ASSERT_NE (module.factory, nullptr);

    PClassInfo info;
    ASSERT_EQ (module.factory->getClassInfo (0, &info), kResultOk);
    ASSERT_STREQ (info.category, kVstAudioEffectClass);

    // The class ID as VST3 writes it out, whatever its bytes' order in memory.
    const FUID classId (info.cid);
    juce::String classIdText;
    for (const auto part : { classId.getLong1(), classId.getLong2(), classId.getLong3(), classId.getLong4() })
        classIdText << juce::String::toHexString (static_cast<juce::int64> (part)).paddedLeft ('0', 8);
    EXPECT_EQ (classIdText, "abcdef019182faeb566f727142736c67");

    const auto& description = hosted.description;
    EXPECT_EQ (description.uniqueId, 140138912);

#if JUCE_WINDOWS
    EXPECT_EQ (description.deprecatedUid, 2070875278);
#else
    EXPECT_EQ (description.deprecatedUid, std::is_signed_v<char> ? 1058059386 : -1369787526);
#endif
}

TEST_F (HostIdentityTest, TheHostSeesTheSixParametersInOrderThenBypass)
{
    struct Expected
    {
        const char* id;
        juce::uint32 vst3Id; // what a host stores for automation; must never change
        const char* name;
        const char* defaultText;
        double normalisedDefault;
    };

    // The plug-in's six, then the bypass switch the wrapper adds.
    std::vector<Expected> expected;
    for (const auto& p : brassling::test::expectedParameters)
        expected.push_back ({ p.id, p.vst3Id, p.name, p.defaultText, p.normalisedDefault });
    expected.push_back ({ "byps", 0x62797073u, "Bypass", "Off", 0.0 });

    const auto& parameters = plugin().getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (expected.size()));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& want = expected[static_cast<size_t> (index)];
        SCOPED_TRACE (want.id);
        auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[index]);
        ASSERT_NE (hostedParameter, nullptr);

        EXPECT_EQ (hostedParameter->getParameterID(), juce::String (want.vst3Id));
        EXPECT_EQ (hostedParameter->getName (128), want.name);
        EXPECT_EQ (hostedParameter->getText (hostedParameter->getDefaultValue(), 128), want.defaultText);
        EXPECT_NEAR (hostedParameter->getDefaultValue(), want.normalisedDefault, 5.0e-7);
        EXPECT_FLOAT_EQ (hostedParameter->getValue(), hostedParameter->getDefaultValue());
        EXPECT_TRUE (hostedParameter->isAutomatable());
    }

    EXPECT_EQ (plugin().getBypassParameter(), parameters.getLast());

    for (int index = 0; index < brassling::test::numExpectedParameters; ++index)
        EXPECT_EQ (brassling::hosting::findParameter (plugin(), expected[static_cast<size_t> (index)].id), parameters[index]);
}
