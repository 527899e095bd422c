#include "TurtleGraph.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The bundle tests trust this reader to fail on a file it cannot read
// rather than return part of it.
TEST (TurtleGraph, RejectsMalformedDocuments)
{
    const char* const documents[] = {
        "<urn:x> <urn:p> <urn:o>",                 // no final '.'
        "<urn:x> <urn:p> <urn:o ; .",              // unterminated IRI
        "<urn:x> lv2:name \"x\" .",                // undeclared prefix
        "<urn:x> <urn:p> \"no end .\n",            // unterminated string
        "<urn:x> <urn:p> [ <urn:q> 1 .",           // unclosed blank node
        "@prefix p: <urn:p#> .\n<urn:x> p:a - .",  // a sign with no number
    };

    for (const auto* document : documents)
    {
        SCOPED_TRACE (document);
        EXPECT_THROW (TurtleGraph::parse (document), std::runtime_error);
    }
}

TEST (TurtleGraph, ReadsNestedListsAndTrailingSemicolons)
{
    const auto graph = TurtleGraph::parse (
        "@prefix p: <urn:p#> .\n"
        "<urn:x> a p:Thing ;\n"
        "\tp:port [ p:index 0 ; p:name \"In\" ; ] , [ p:index 1 ] ;\n"
        "\tp:value -1.5e3 , \"7\"^^p:int ; .\n");

    const auto x = TurtleNode::iri ("urn:x");
    EXPECT_EQ (graph.objects (x, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"),
               std::vector<TurtleNode> { TurtleNode::iri ("urn:p#Thing") });

    const auto ports = graph.objects (x, "urn:p#port");
    ASSERT_EQ (ports.size(), 2u);
    EXPECT_EQ (graph.objects (ports[0], "urn:p#name").at (0).text, "In");
    EXPECT_EQ (graph.objects (ports[1], "urn:p#index").at (0).text, "1");

    const auto values = graph.objects (x, "urn:p#value");
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (values[0].kind, TurtleNode::Kind::number);
    EXPECT_EQ (values[0].text, "-1.5e3");
    EXPECT_EQ (values[1].kind, TurtleNode::Kind::literal);
    EXPECT_EQ (values[1].text, "7");
}
