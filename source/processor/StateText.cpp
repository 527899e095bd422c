#include "StateText.h"

#include <algorithm>
#include <cstring>
#include <vector>

// What of a saved state's text is readable. A host hands back whatever its
// project file holds, so the text is checked before the framework's XML
// reader sees it. That reader and the tree built
// from it recurse once per level of nesting, the reader expands entities
// declared in a document type without limit, and it never returns from some
// processing instructions, so a small damaged or hostile file could exhaust
// the stack or hang the host. The plug-in writes two levels, no document type,
// no processing instruction but the XML declaration and no entities beyond the
// predefined and numeric ones, in valid UTF-8; text outside those bounds is
// treated as unreadable.

namespace
{
    // Far beyond the two levels the plug-in writes, far below what the
    // reader's recursion could not survive on a host's thread.
    constexpr int deepestNesting = 256;

    using TextPointer = juce::String::CharPointerType;

    // Well-formed UTF-8 up to the first zero byte: each sequence complete, in
    // its shortest form, no surrogates, nothing above U+10FFFF. The
    // framework's string and XML code step over a sequence by its first byte
    // alone, so one cut short at the end carries them past the end of the
    // text; and a name spelled in a longer form than needed is written back
    // damaged, so the saved state would no longer read.
    bool isWellFormedUtf8 (const unsigned char* bytes, int size)
    {
        for (int i = 0; i < size && bytes[i] != 0;)
        {
            const auto lead = bytes[i];
            int length = 1;
            unsigned char low = 0x80, high = 0xbf; // the range allowed for the second byte

            if (lead < 0x80)            length = 1;
            else if (lead < 0xc2)       return false;
            else if (lead < 0xe0)       length = 2;
            else if (lead < 0xf0)     { length = 3; if (lead == 0xe0) low = 0xa0; if (lead == 0xed) high = 0x9f; }
            else if (lead < 0xf5)     { length = 4; if (lead == 0xf0) low = 0x90; if (lead == 0xf4) high = 0x8f; }
            else                        return false;

            if (i + length > size)
                return false;

            for (int k = 1; k < length; ++k)
            {
                const auto next = bytes[i + k];
                if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                    return false;
            }

            i += length;
        }

        return true;
    }


    bool startsWith (TextPointer p, const char* token)
    {
        for (; *token != 0; ++token, ++p)
            if (*p != static_cast<juce::juce_wchar> (*token))
                return false;

        return true;
    }

    // "&amp;" and its kin, or "&#" with 1 to 12 decimal or "&#x" with 1 to 8
    // hex digits, then ";": the forms the reader consumes exactly.
    bool isPlainReference (TextPointer p)
    {
        for (const char* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
            if (startsWith (p, named))
                return true;

        if (! startsWith (p, "&#"))
            return false;

        p += 2;
        const bool hex = (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        int digits = 0;
        for (; hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'); ++p)
            ++digits;

        return *p == ';' && digits >= 1 && digits <= (hex ? 8 : 12);
    }

    bool usesOnlyPlainReferences (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p == '&' && ! isPlainReference (p))
                return false;

        return true;
    }

    // Processing instructions other than the XML declaration at the start.
    // The framework's reader loops forever on one that is followed by text
    // inside an element.
    bool hasInstructionsBeyondTheDeclaration (const juce::String& text)
    {
        auto rest = text.trimStart();

        if (rest.startsWith ("<?xml"))
            rest = rest.fromFirstOccurrenceOf ("?>", false, false);

        return rest.contains ("<?");
    }

    bool isNameCharacter (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Walks the text the way the framework's reader does, without building
    // anything and without recursion, and answers whether the reader could
    // take it safely: nesting no deeper than the limit and no element that
    // repeats an attribute (which XML forbids, and which the tree would read
    // one way and write back another). Anything the reader would reject on
    // its own also counts as unsafe here; it would be ignored either way.
    class NestingCheck
    {
    public:
        explicit NestingCheck (const juce::String& text) : p (text.getCharPointer()) {}

        bool isSafe()
        {
            if (! skipProlog() || *p != '<')
                return false;

            while (true)
            {
                // Every element, empty or not, stands one level below the open one.
                if (depth + 1 > deepestNesting)
                    return false;

                const auto element = readTag();

                if (element == Tag::broken)
                    return false;

                if (element == Tag::opened)
                    ++depth;

                if (depth == 0)
                    return true; // the root was a single tag: the document ends there

                const auto next = readContentUpToNextTag();

                if (next == Content::broken)
                    return false;

                if (next == Content::rootClosed)
                    return true;
            }
        }

    private:
        enum class Tag { opened, selfClosed, broken };
        enum class Content { elementStarts, rootClosed, broken };

        // White space, comments and processing instructions, as the reader
        // skips them between tokens. False when the text ends.
        bool skipSpace()
        {
            for (;;)
            {
                p.incrementToEndOfWhitespace();

                if (p.isEmpty())
                    return false;

                if (startsWith (p, "<!--"))
                {
                    if (! skipPast ("-->", 4))
                        return false;
                }
                else if (startsWith (p, "<?"))
                {
                    if (! skipPast ("?>", 2))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        bool skipPast (const char* end, int openerLength)
        {
            p += openerLength;
            const auto at = p.indexOf (juce::CharPointer_ASCII (end));

            if (at < 0)
                return false;

            p += at + static_cast<int> (std::strlen (end));
            return true;
        }

        bool skipProlog()
        {
            if (! skipSpace())
                return false;

            if (startsWith (p, "<?xml") && ! skipPast ("?>", 5))
                return false;

            return skipSpace();
        }

        TextPointer endOfName (TextPointer from) const
        {
            while (isNameCharacter (*from))
                ++from;
            return from;
        }

        // At a '<' that starts an element: its name and attributes, up to and
        // including the '>' or "/>".
        Tag readTag()
        {
            ++p;
            auto nameEnd = endOfName (p);

            if (nameEnd == p)
            {
                skipSpace();
                nameEnd = endOfName (p);

                if (nameEnd == p)
                    return Tag::broken;
            }

            p = nameEnd;
            std::vector<juce::String> attributeNames;

            for (;;)
            {
                if (! skipSpace())
                    return Tag::selfClosed; // the text ends inside the tag: nothing can nest deeper

                if (startsWith (p, "/>"))
                {
                    p += 2;
                    return hasRepeats (attributeNames) ? Tag::broken : Tag::selfClosed;
                }

                if (*p == '>')
                {
                    ++p;
                    return hasRepeats (attributeNames) ? Tag::broken : Tag::opened;
                }

                if (! isNameCharacter (*p))
                    return Tag::broken;

                const auto attributeStart = p;
                p = endOfName (p);
                const juce::String attributeName (attributeStart, p);

                skipSpace();

                if (*p != '=')
                    return Tag::broken;

                ++p;
                skipSpace();

                const auto quote = *p;

                // A '=' without a quoted value ends the element there.
                if (quote != '"' && quote != '\'')
                    return hasRepeats (attributeNames) ? Tag::broken : Tag::selfClosed;

                ++p;
                while (! p.isEmpty() && *p != quote)
                    ++p;

                if (p.isEmpty())
                    return Tag::broken;

                ++p;
                attributeNames.push_back (attributeName); // an attribute counts once its value is read
            }
        }

        static bool hasRepeats (std::vector<juce::String>& names)
        {
            std::sort (names.begin(), names.end());
            return std::adjacent_find (names.begin(), names.end()) != names.end();
        }

        // Inside an element: text, comments, CDATA and closing tags, up to the
        // next element's '<'.
        Content readContentUpToNextTag()
        {
            for (;;)
            {
                if (! skipSpace())
                    return Content::broken;

                if (startsWith (p, "</"))
                {
                    const auto end = p.indexOf (static_cast<juce::juce_wchar> ('>'));

                    // Without a '>' every open element ends at this point.
                    if (end < 0)
                        return Content::rootClosed;

                    p += end + 1;

                    if (--depth == 0)
                        return Content::rootClosed;
                }
                else if (startsWith (p, "<![CDATA["))
                {
                    if (! skipPast ("]]>", 9))
                        return Content::broken;
                }
                else if (*p == '<')
                {
                    return Content::elementStarts;
                }
                else if (! skipText())
                {
                    return Content::broken;
                }
            }
        }

        // Character data up to the next markup; comments inside it are skipped.
        bool skipText()
        {
            for (;;)
            {
                if (p.isEmpty())
                    return false;

                if (startsWith (p, "<!--"))
                {
                    if (! skipPast ("-->", 4))
                        return false;
                }
                else if (*p == '<')
                {
                    return true;
                }
                else
                {
                    ++p;
                }
            }
        }

        TextPointer p;
        int depth = 0;
    };

}

// The envelope as the framework reads it (magic number, then a signed
// length that must be positive, then as much of the text as is present),
// holding well-formed UTF-8.
juce::String stateTextOf (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicNumber = 0x21324356;

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = juce::jmin (sizeInBytes - 8, length);

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), textBytes))
        return {};

    return juce::String::fromUTF8 (text, textBytes);
}

bool isSafeToRead (const juce::String& text)
{
    return ! text.containsIgnoreCase ("<!DOCTYPE")
        && ! hasInstructionsBeyondTheDeclaration (text)
        && usesOnlyPlainReferences (text)
        && NestingCheck (text).isSafe();
}
