#include "StateXmlReader.h"

#include <expat.h>

#include <limits>
#include <vector>

// A host hands back whatever its project file holds, so the saved state's
// text is read by expat, a parser built for untrusted input, rather than by
// the framework's own reader (which recurses once per level, expands the
// entities of a document type without limit and never returns from some
// processing instructions). The elements are collected into the framework's
// XmlElement exactly as its reader would build them for the same well-formed
// text, so ValueTree::fromXml turns them into the same tree.
//
// The plug-in writes two levels, no document type and no processing
// instruction but the XML declaration; text beyond those bounds is refused.

namespace
{
    // Far beyond the two levels the plug-in writes; the root is level 1.
    constexpr int deepestNesting = 256;

    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* parser) const noexcept { XML_ParserFree (parser); }
    };

    using ParserHandle = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

    class ElementCollector
    {
    public:
        explicit ElementCollector (XML_Parser p) : parser (p)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetProcessingInstructionHandler (parser, processingInstruction);
        }

        std::unique_ptr<juce::XmlElement> read (std::string_view text)
        {
            const auto status = XML_Parse (parser, text.data(), static_cast<int> (text.size()), XML_TRUE);

            if (status != XML_STATUS_OK || refused || root == nullptr)
                return {};

            return std::move (root);
        }

    private:
        // An element still open, with the children read so far. The children
        // are attached when it closes, so that each is added in constant time.
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        static ElementCollector& of (void* userData) { return *static_cast<ElementCollector*> (userData); }

        // Expat calls back through C; nothing may be thrown through it.
        template <typename Step>
        void guarded (Step&& step) noexcept
        {
            try
            {
                step();
            }
            catch (...)
            {
                refuse();
            }
        }

        void refuse() noexcept
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& self = of (userData);
            self.guarded ([&] { self.open (name, attributes); });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& self = of (userData);
            self.guarded ([&] { self.close(); });
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            of (userData).refuse();
        }

        // Expat reports the XML declaration on its own, never as an instruction.
        static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
        {
            of (userData).refuse();
        }

        // Expat may still report a few events after the parser is stopped.
        void open (const XML_Char* name, const XML_Char** attributes)
        {
            if (refused)
                return;

            if (static_cast<int> (openElements.size()) >= deepestNesting)
            {
                refuse();
                return;
            }

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

            // In document order; well-formed XML names each attribute once.
            for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])),
                                       juce::String::fromUTF8 (attribute[1]));

            openElements.push_back ({ std::move (element), {} });
        }

        void close()
        {
            if (refused || openElements.empty())
                return;

            auto closing = std::move (openElements.back());
            openElements.pop_back();

            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->prependChildElement (child->release());

            if (openElements.empty())
                root = std::move (closing.element);
            else
                openElements.back().children.push_back (std::move (closing.element));
        }

        XML_Parser parser;
        std::vector<OpenElement> openElements;
        std::unique_ptr<juce::XmlElement> root;
        bool refused = false;
    };
}

std::string_view stateTextOf (const void* data, int sizeInBytes) noexcept
{
    constexpr juce::uint32 magicNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return {};

    // The framework's strings end at a zero byte, and the envelope's own
    // terminator may be counted in the length.
    const std::string_view present (static_cast<const char*> (data) + 8,
                                    static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)));
    return present.substr (0, present.find ('\0'));
}

std::unique_ptr<juce::XmlElement> parseStateXml (std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    // The text is UTF-8 whatever its declaration says, as the framework reads it.
    const ParserHandle parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    return ElementCollector (parser.get()).read (text);
}
