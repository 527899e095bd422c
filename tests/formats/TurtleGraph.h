#pragma once

#include <string>
#include <vector>

// A Turtle document read into its statements, so that tests can ask an LV2
// bundle's data files what a host would find in them. It reads the part of
// the syntax the framework writes: @prefix, IRIs, prefixed names, "a",
// string literals with an optional datatype, numbers, blank-node property
// lists and the ',' and ';' lists, with comments. Anything else is an error,
// so a malformed file fails the test instead of being half read.
struct TurtleNode
{
    enum class Kind { iri, literal, number, blank };

    Kind kind = Kind::iri;
    std::string text; // IRI (relative ones as written), literal text, number as written, blank label

    bool operator== (const TurtleNode& other) const { return kind == other.kind && text == other.text; }

    static TurtleNode iri (std::string value) { return { Kind::iri, std::move (value) }; }
};

struct TurtleStatement
{
    TurtleNode subject;
    std::string predicate;
    TurtleNode object;
};

class TurtleGraph
{
public:
    // Throws std::runtime_error naming the line of the first syntax error.
    static TurtleGraph parse (const std::string& document);

    std::vector<TurtleNode> objects (const TurtleNode& subject, const std::string& predicate) const;
    std::vector<TurtleNode> subjects (const std::string& predicate, const TurtleNode& object) const;

    const std::vector<TurtleStatement>& statements() const { return allStatements; }

private:
    std::vector<TurtleStatement> allStatements;
};
