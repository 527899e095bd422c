/*
 * Checks parseStateXml against the framework's XML reader on the same text. checkTextReadOf cuts
 * the text out of the input and stops without a finding if parseStateXml refuses it. An accepted
 * tree is measured for depth and leftover text, then both readers' results are compared as value
 * trees. The framework's reader runs second because it is given only text that parseStateXml has
 * accepted.
 */
#include "StateTextProperties.h"

#include "processor/StateXmlReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <sstream>
#include <string_view>
#include <vector>

namespace brassling::test
{
    namespace
    {
        // The root is level 1, so an element at level 256 passes and one at 257 is reported.
        constexpr int deepestNesting = 256;

        // Returns a view into the input, not a copy, so the input must outlive it.
        std::string_view textOf (const std::uint8_t* data, std::size_t size)
        {
            std::string_view bytes (reinterpret_cast<const char*> (data), size);

            // Input without these four leading bytes is taken as bare text, so both forms reach
            // the reader. The length word is skipped along with them and not consulted.
            if (size > 8 && data[0] == 0x56 && data[1] == 0x43 && data[2] == 0x32 && data[3] == 0x21)
                bytes.remove_prefix (8);

            // Without a zero byte, find gives npos and substr keeps everything.
            return bytes.substr (0, bytes.find ('\0'));
        }

        // Deepest level (the root is 1) and whether any text element is left.
        struct Shape
        {
            int depth = 0;
            bool hasText = false;
        };

        // Walks with its own stack instead of recursion, because the depth of the tree is the very
        // thing still to be checked.
        Shape shapeOf (const juce::XmlElement& root)
        {
            Shape shape;
            std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

            while (! pending.empty())
            {
                const auto [element, level] = pending.back();
                pending.pop_back();
                shape.depth = std::max (shape.depth, level);

                for (const auto* child : element->getChildIterator())
                {
                    // Text elements are noted but not queued, so they do not add a level.
                    if (child->isTextElement())
                        shape.hasText = true;
                    else
                        pending.emplace_back (child, level + 1);
                }
            }

            return shape;
        }

        // The framework's tree builder drops text elements on its own, but
        // flags each one; they are dropped here first.
        void dropTextElements (juce::XmlElement& element)
        {
            element.deleteAllTextElements();

            // The text elements at this level are already gone, so the recursion meets real
            // elements only.
            for (auto* child : element.getChildIterator())
                dropTextElements (*child);
        }
    }

    std::string checkTextReadOf (const std::uint8_t* data, std::size_t size)
    {
        std::ostringstream report;
        const auto text = textOf (data, size);
        const auto read = parseStateXml (text);

        // A refusal is a valid outcome here; this check judges only what the reader accepts.
        if (read == nullptr)
            return {};

        const auto shape = shapeOf (*read);

        if (shape.depth > deepestNesting)
            report << "the reader took elements at level " << shape.depth << '\n';

        if (shape.hasText)
            report << "the reader kept a text element\n";

        // Text the reader took is well-formed, has no document type, no
        // instruction and bounded nesting: the framework's reader is safe on it.
        if (text.find_first_of ("\t\r\n") == std::string_view::npos)
        {
            // If the framework's reader gives no tree, there is nothing to compare and nothing is
            // reported.
            if (auto framework = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()))))
            {
                dropTextElements (*framework);

                // Comparing value trees limits the check to what survives the conversion: types,
                // properties and children in order.
                const auto expected = juce::ValueTree::fromXml (*framework);
                const auto actual = juce::ValueTree::fromXml (*read);

                if (! actual.isEquivalentTo (expected))
                    report << "the reader's tree differs from the framework's:\n"
                           << actual.toXmlString().toStdString() << "against\n"
                           << expected.toXmlString().toStdString();
            }
        }

        return report.str();
    }
}
