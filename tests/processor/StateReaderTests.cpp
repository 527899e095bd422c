#include "StateEnvelope.h"
#include "StateTexts.h"
#include "processor/BrasslingGuitar.h"
#include "processor/StateXmlReader.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

// The saved state's text reader: the trees it builds are the framework's for
// the same text, and where it reads differently from the framework's own XML
// reader, which earlier versions of the plug-in used, it does so on purpose.

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    using brassling::test::stateDeclaration;

    // A whole state with every parameter off its default (level at -20 dB),
    // `extra` inside the root after the children, and the root's closing tag
    // as given.
    juce::String stateText (const juce::String& extra, const juce::String& closingTag = "</BrasslingGuitar>")
    {
        return stateDeclaration + " <BrasslingGuitar>" + brassling::test::offDefaultChildren() + extra + closingTag;
    }

    float levelAfterRestoring (const juce::String& text)
    {
        BrasslingGuitar processor;
        const auto bytes = brassling::test::stateEnvelopeOf (text);
        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
        return processor.parameters.getRawParameterValue (brassling::parameterIds::level)->load();
    }

    std::string savedTextAfterRestoring (const juce::String& text)
    {
        BrasslingGuitar processor;
        const auto bytes = brassling::test::stateEnvelopeOf (text);
        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        return brassling::test::stateTextOf (saved).toStdString();
    }

    juce::ValueTree treeReadFrom (const juce::String& text)
    {
        const auto xml = parseStateXml (text.toStdString());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
}

// Well-formed text of every kind the tree can hold: the reader's tree is the
// one the framework builds from its own reading, property order, binary
// properties and all.
TEST (StateReader, BuildsTheFrameworksTreeForWellFormedText)
{
    const juce::String cases[] = {
        stateText ({}),
        stateText ("<PARAM id=\"sparkle\" value=\"3\"/><NOTES a=\"1\" b=\"&amp;&lt;&gt;&quot;&apos;\" c='&#49;&#x32;'/>"),
        stateText ("<A><B><C x=\"1\"/><C x=\"2\">text<D/></C></B><B/></A>"),
        stateText ("<!-- a comment --><![CDATA[<PARAM id=\"level\" value=\"0\"/>]]>text between<NOTE/>"),
        stateText ("<BLOB base64:data=\"AAECAw==\" base64:notbase64=\"!!\" plain=\"x\"/>"),
        stateText (utf8 ("<NOTE text=\"&#233;t&#xE9; &#x1F3BA;\" name=\"\xc3\xa9t\xc3\xa9\"/>")),
        stateDeclaration + "<brasslingGUITAR/>",
        // The text is UTF-8 whatever the declaration says, as the framework reads it.
        utf8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BrasslingGuitar><NOTE text=\"\xc3\xa9\"/></BrasslingGuitar>"),
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.toStdString());
        const auto framework = juce::parseXML (text);
        ASSERT_NE (framework, nullptr);

        // The framework's tree builder drops text elements itself, flagging each.
        std::function<void (juce::XmlElement&)> dropText = [&] (juce::XmlElement& element) {
            element.deleteAllTextElements();
            for (auto* child : element.getChildIterator())
                dropText (*child);
        };
        dropText (*framework);

        const auto expected = juce::ValueTree::fromXml (*framework);
        const auto actual = treeReadFrom (text);
        EXPECT_TRUE (actual.isEquivalentTo (expected)) << actual.toXmlString() << "against\n"
                                                       << expected.toXmlString();
    }
}

// Where the reader and the framework's XML reader part ways. The framework's
// reader takes some text that is not XML; such text is now ignored, as any
// damaged state is. And some well-formed text that the plug-in used to refuse,
// because it only looked like trouble to the checks run before that reader,
// is now read.
TEST (StateReader, DiffersFromTheFrameworksReaderOnlyAsIntended)
{
    struct Case
    {
        const char* description;
        juce::String text;
        bool applied;
    };

    const Case cases[] = {
        // Not well-formed, read before, ignored now.
        { "a closing tag in another letter case", stateText ({}, "</brasslingguitar>"), false },
        { "content after the root element", stateText ({}) + "trailing words", false },
        { "a character reference to a character XML forbids", stateText ("<NOTE text=\"&#1;\"/>"), false },
        { "a literal character XML forbids", stateText ("<NOTE text=\"\x01\"/>"), false },
        { "white space before the XML declaration", " " + stateText ({}), false },
        { "an XML declaration without a version", "<?xml?>" + stateText ({}).fromFirstOccurrenceOf ("?>", false, false), false },
        { "an attribute value without quotes", stateText ("<NOTE text=plain/>"), false },
        { "a name that starts with a digit", stateText ("<1NOTE/>"), false },
        { "a space between '<' and the name", stateText ("< NOTE/>"), false },
        // Well-formed, refused before, read now.
        { "a byte-order mark before the text", utf8 ("\xef\xbb\xbf") + stateText ({}), true },
        { "a character reference with leading zeros", stateText ("<NOTE text=\"&#0000000000049;&#x0000000031;\"/>"), true },
        { "a name with a letter outside ASCII", stateText (utf8 ("<NOTE caf\xc3\xa9=\"1\"/>")), true },
        { "markup that only looks like a document type or instruction, in a comment", stateText ("<!-- <!DOCTYPE x> <?pi?> & -->"), true },
        { "markup that only looks like an instruction, in CDATA", stateText ("<![CDATA[<?pi?> &]]>"), true },
    };

    const auto applied = brassling::test::offDefaultValueOf (brassling::parameterIds::level);
    const auto ignored = brassling::test::expectedParameter (brassling::parameterIds::level).defaultValue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (levelAfterRestoring (c.text), c.applied ? applied : ignored);
    }
}

// XML reads a literal tab or line break inside an attribute value as a space;
// the framework's reader kept it. The plug-in writes such characters as
// character references, which keep them, so only hand-edited text is affected.
TEST (StateReader, ReadsLiteralWhiteSpaceInAttributeValuesAsSpaces)
{
    const auto saved = savedTextAfterRestoring (stateText ("<NOTE text=\"a\tb\nc\r\nd\" kept=\"a&#9;b&#10;c\"/>"));

    EXPECT_NE (saved.find ("text=\"a b c d\""), std::string::npos) << saved;
    EXPECT_NE (saved.find ("kept=\"a&#9;b&#10;c\""), std::string::npos) << saved;
}
