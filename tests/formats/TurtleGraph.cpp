/*
 * Turns Turtle text into a flat list of subject, predicate and object, and answers lookups by
 * scanning that list. A recursive-descent reader moves one shared cursor over the text, and its
 * read methods each leave the cursor just past what they consumed. Prefixed names are expanded
 * while reading, so a prefix has to be declared before its first use. Syntax errors are thrown
 * from wherever they are found, which unwinds the whole parse, so a caller gets a complete graph
 * or none.
 */
#include "TurtleGraph.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace
{
const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// Recursive descent over the document text; each statement is appended to
// the graph as soon as its object is read.
class TurtleReader
{
public:
    // Both arguments are kept by reference, so the text and the vector must outlive the reader.
    TurtleReader (const std::string& documentText, std::vector<TurtleStatement>& output)
        : text (documentText), statements (output) {}

    void readDocument()
    {
        // Skipping space before each size check lets trailing blanks and comments end the document
        // instead of starting another statement.
        for (skipSpace(); position < text.size(); skipSpace())
        {
            if (text.compare (position, 7, "@prefix") == 0)
                readPrefix();
            else
                readTriples();
        }
    }

private:
    const std::string& text;
    std::vector<TurtleStatement>& statements;
    std::map<std::string, std::string> prefixes;
    // Index of the next unread character, shared by all the read methods.
    size_t position = 0;
    int blankNodeCount = 0;

    [[noreturn]] void fail (const std::string& what) const
    {
        const auto line = 1 + std::count (text.begin(), text.begin() + (std::ptrdiff_t) position, '\n');
        throw std::runtime_error ("Turtle line " + std::to_string (line) + ": " + what);
    }

    // At the end of the text this gives '\0', which matches no punctuation, so callers can compare
    // without a bounds check of their own.
    char peek() const { return position < text.size() ? text[position] : '\0'; }

    void skipSpace()
    {
        while (position < text.size())
        {
            if (std::isspace (static_cast<unsigned char> (text[position])))
                ++position;
            else if (text[position] == '#')
                position = text.find ('\n', position) == std::string::npos ? text.size() : text.find ('\n', position);
            else
                break;
        }
    }

    void expect (char punctuation)
    {
        skipSpace();

        if (peek() != punctuation)
            fail (std::string ("expected '") + punctuation + "'");

        ++position;
    }

    void readPrefix()
    {
        position += 7;
        skipSpace();
        const auto colon = text.find (':', position);

        if (colon == std::string::npos)
            fail ("prefix without ':'");

        const auto name = text.substr (position, colon - position);
        position = colon + 1;
        skipSpace();
        // A prefix declared again replaces the earlier one for later names only, as names already
        // read are stored expanded.
        prefixes[name] = readIriRef();
        expect ('.');
    }

    void readTriples()
    {
        skipSpace();
        const auto subject = peek() == '[' ? readBlankNodePropertyList() : readIri();
        skipSpace();

        // A blank node such as "[ p:a 1 ] ." has stored its statements inside the brackets and
        // needs no list after it.
        if (peek() != '.')
            readPredicateObjectList (subject);

        expect ('.');
    }

    void readPredicateObjectList (const TurtleNode& subject)
    {
        for (;;)
        {
            const auto predicate = readVerb();

            for (;;)
            {
                // The object is read before its statement is appended, so statements nested in a
                // blank node come first: "<urn:x> p:port [ p:index 0 ]" stores the index, then the
                // port.
                statements.push_back ({ subject, predicate, readObject() });
                skipSpace();

                if (peek() != ',')
                    break;

                ++position;
            }

            skipSpace();

            if (peek() != ';')
                return;

            // A ';' may be repeated or end the list before '.' or ']'.
            while (peek() == ';')
            {
                ++position;
                skipSpace();
            }

            if (peek() == '.' || peek() == ']')
                return;
        }
    }

    std::string readVerb()
    {
        skipSpace();

        // Only an 'a' with space after it is the keyword; in "a:name" it starts a prefix and is
        // left to readIri().
        if (peek() == 'a' && position + 1 < text.size()
            && std::isspace (static_cast<unsigned char> (text[position + 1])))
        {
            ++position;
            return rdfType;
        }

        return readIri().text;
    }

    TurtleNode readObject()
    {
        skipSpace();
        const auto c = peek();

        if (c == '[')
            return readBlankNodePropertyList();

        if (c == '"')
            return readLiteral();

        if (c == '-' || c == '+' || std::isdigit (static_cast<unsigned char> (c)))
            return readNumber();

        return readIri();
    }

    TurtleNode readBlankNodePropertyList()
    {
        expect ('[');
        // The label is taken before the contents are read, so an outer node is _:b1 and the one
        // inside it _:b2. Being unique within the document, it links a node found as an object to
        // the statements about it.
        const TurtleNode node { TurtleNode::Kind::blank, "_:b" + std::to_string (++blankNodeCount) };
        skipSpace();

        if (peek() != ']')
            readPredicateObjectList (node);

        expect (']');
        return node;
    }

    TurtleNode readIri()
    {
        skipSpace();

        if (peek() == '<')
            return TurtleNode::iri (readIriRef());

        const auto start = position;

        while (position < text.size() && (std::isalnum (static_cast<unsigned char> (text[position]))
                                          || text[position] == '_' || text[position] == '-'))
            ++position;

        if (peek() != ':')
            fail ("expected an IRI or a prefixed name");

        // The name may be empty, so ":x" works if the empty prefix was declared.
        const auto prefix = prefixes.find (text.substr (start, position - start));

        if (prefix == prefixes.end())
            fail ("undeclared prefix '" + text.substr (start, position - start) + "'");

        const auto localStart = ++position;

        // A local name may hold '.', but not as its last character.
        while (position < text.size() && (std::isalnum (static_cast<unsigned char> (text[position]))
                                          || text[position] == '_' || text[position] == '-'
                                          || (text[position] == '.' && position + 1 < text.size()
                                              && std::isalnum (static_cast<unsigned char> (text[position + 1])))))
            ++position;

        return TurtleNode::iri (prefix->second + text.substr (localStart, position - localStart));
    }

    std::string readIriRef()
    {
        expect ('<');
        const auto end = text.find ('>', position);

        // Without the search for blanks and quotes, an IRI missing its '>' would run on to the '>'
        // of a later one. If there are none, the search gives npos, which is never below end.
        if (end == std::string::npos || text.find_first_of (" \t\n\"", position) < end)
            fail ("unterminated IRI");

        const auto iri = text.substr (position, end - position);
        position = end + 1;
        return iri;
    }

    TurtleNode readLiteral()
    {
        expect ('"');
        std::string value;

        // The loop's increment also steps over an escaped character, so the quote in \" is added
        // to the value and does not end the string.
        for (;; ++position)
        {
            if (position >= text.size() || text[position] == '\n')
                fail ("unterminated string");

            if (text[position] == '"')
                break;

            if (text[position] == '\\')
            {
                ++position;
                const auto escaped = peek();
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                continue;
            }

            value += text[position];
        }

        ++position;

        // The datatype of a typed literal is read and dropped: the tests compare the text.
        if (text.compare (position, 2, "^^") == 0)
        {
            // The datatype's prefix must still be declared, or readIri() fails.
            position += 2;
            readIri();
        }

        return { TurtleNode::Kind::literal, value };
    }

    TurtleNode readNumber()
    {
        const auto start = position;

        if (peek() == '-' || peek() == '+')
            ++position;

        const auto digits = [this]
        {
            const auto from = position;

            while (std::isdigit (static_cast<unsigned char> (peek())))
                ++position;

            return position > from;
        };

        auto any = digits();

        // The '.' belongs to the number only if a digit follows; in "1." it is left to end the
        // statement.
        if (peek() == '.' && position + 1 < text.size() && std::isdigit (static_cast<unsigned char> (text[position + 1])))
        {
            ++position;
            // digits() has to stand first: in "1.5" any is already true, and the other order would
            // skip the call and leave the 5 unread.
            any = digits() || any;
        }

        if (peek() == 'e' || peek() == 'E')
        {
            ++position;

            if (peek() == '-' || peek() == '+')
                ++position;

            if (! digits())
                fail ("malformed exponent");
        }

        if (! any)
            fail ("malformed number");

        // Kept as written, so 1 and 1.0 are different nodes when compared.
        return { TurtleNode::Kind::number, text.substr (start, position - start) };
    }
};
} // namespace

TurtleGraph TurtleGraph::parse (const std::string& document)
{
    TurtleGraph graph;
    TurtleReader (document, graph.allStatements).readDocument();
    return graph;
}

// Matches come in the order they were stored, repeats included; no match gives an empty vector.
std::vector<TurtleNode> TurtleGraph::objects (const TurtleNode& subject, const std::string& predicate) const
{
    std::vector<TurtleNode> found;

    for (const auto& statement : allStatements)
        if (statement.subject == subject && statement.predicate == predicate)
            found.push_back (statement.object);

    return found;
}

// The object must match in kind as well as text: the number 7 does not find the literal "7".
std::vector<TurtleNode> TurtleGraph::subjects (const std::string& predicate, const TurtleNode& object) const
{
    std::vector<TurtleNode> found;

    for (const auto& statement : allStatements)
        if (statement.predicate == predicate && statement.object == object)
            found.push_back (statement.subject);

    return found;
}
