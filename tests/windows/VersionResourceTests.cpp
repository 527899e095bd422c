// The module's version resource, read back through the Windows API the way
// Explorer's file properties and a host's plug-in scanner read it.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace
{
    // The DLL inside a bundle bears the bundle's own name: X.vst3 holds
    // Contents/x86_64-win/X.vst3.
    juce::File moduleFile()
    {
        const juce::File bundle (BRASSLING_VST3_PATH);
        return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
    }

    // SetUp copies the whole resource into memory before each test, and the lookups below then
    // work on that copy without going back to the file.
    class VersionResource : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto path = moduleFile().getFullPathName();
            DWORD ignored = 0;
            // This first call only tells how many bytes the buffer needs; 0 means that no resource
            // could be read.
            const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
            ASSERT_GT (size, 0u) << "no version resource in " << path << " (error " << GetLastError() << ")";

            data.resize (size);
            ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, data.data()));
        }

        // The result points into data and is not a copy, so it must not be freed and lasts only as
        // long as data is left unchanged. A block that is not there gives null.
        void* query (const wchar_t* block, UINT& length)
        {
            void* value = nullptr;
            length = 0;
            return VerQueryValueW (data.data(), block, &value, &length) ? value : nullptr;
        }

        juce::String text (const juce::String& field)
        {
            UINT length = 0;
            // The middle part names the translation in hexadecimal: 0409 is US English and 04B0 is
            // code page 1200, Unicode. These are the two values the language test checks.
            const auto block = "\\StringFileInfo\\040904B0\\" + field;
            auto* value = static_cast<const wchar_t*> (query (block.toWideCharPointer(), length));
            return value != nullptr ? juce::String (value) : juce::String ("<missing>");
        }

        std::vector<unsigned char> data;
    };
}

TEST_F (VersionResource, FixedPartIsVersion1000OfADll)
{
    UINT length = 0;
    // A lone backslash asks for the root block, the fixed part of the resource.
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*> (query (L"\\", length));
    ASSERT_NE (fixed, nullptr);
    ASSERT_GE (length, sizeof (VS_FIXEDFILEINFO));

    EXPECT_EQ (fixed->dwSignature, 0xfeef04bdu);
    EXPECT_EQ (fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ (fixed->dwFileVersionLS, (0u << 16) | 0u);
    EXPECT_EQ (fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ (fixed->dwProductVersionLS, (0u << 16) | 0u);
    EXPECT_EQ (fixed->dwFileType, static_cast<DWORD> (VFT_DLL));
    // The mask says which flag bits are valid; the others are ignored.
    EXPECT_EQ (fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "neither a debug nor a pre-release build";
}

TEST_F (VersionResource, LanguageIsUsEnglishInUnicode)
{
    struct Translation
    {
        WORD language, codePage;
    };
    UINT length = 0;
    auto* translations = static_cast<const Translation*> (query (L"\\VarFileInfo\\Translation", length));
    ASSERT_NE (translations, nullptr);
    // The block is an array of such pairs, so this exact length means there is just one
    // translation.
    ASSERT_EQ (length, sizeof (Translation));
    EXPECT_EQ (translations[0].language, 0x0409);
    EXPECT_EQ (translations[0].codePage, 1200);
}

TEST_F (VersionResource, StringsNameThePlugInItsMakerAndVersion)
{
    const struct
    {
        const char* field;
        const char* expected;
    } cases[] = {
        { "CompanyName", "VORQ" },
        { "FileDescription", "Brassling Guitar" },
        { "ProductName", "Brassling Guitar" },
        { "FileVersion", "1.0.0" },
        { "ProductVersion", "1.0.0" },
        { "InternalName", "Brassling Guitar" },
        { "OriginalFilename", "Brassling Guitar.vst3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field);
        EXPECT_EQ (text (c.field), c.expected);
    }

    // Checked for its parts only, so the rest of the wording can change without breaking the test.
    const auto copyright = text ("LegalCopyright");
    EXPECT_TRUE (copyright.contains ("VORQ") && copyright.contains ("GNU General Public License")) << copyright;

    std::cout << "version resource:";
    for (const auto* field : { "CompanyName", "FileDescription", "ProductName", "FileVersion", "ProductVersion",
                               "InternalName", "OriginalFilename", "LegalCopyright" })
        std::cout << "\n  " << field << " = " << text (field);
    std::cout << std::endl;
}
