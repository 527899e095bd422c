#pragma once

#include <memory>
#include <string>
#include <vector>

struct LilvNodeImpl;
struct LilvWorldImpl;

// An LV2 bundle's data files read the way LV2 hosts read them, through lilv,
// so that tests can ask what a host finds there. Only the statements are
// exposed; lilv's own types stay in the one file that uses them (the
// framework's module tree carries a copy of lilv's headers of its own).
namespace brassling::test
{
    struct Lv2Node
    {
        enum class Kind
        {
            iri,
            literal,
            number,
            blank
        };

        Kind kind = Kind::iri;
        std::string text; // the IRI (made absolute), the literal's text, the number as written, the blank label
        std::shared_ptr<const LilvNodeImpl> node;

        bool operator== (const Lv2Node& other) const { return kind == other.kind && text == other.text; }

        static Lv2Node iri (std::string value) { return { Kind::iri, std::move (value), nullptr }; }
    };

    class Lv2Data
    {
    public:
        // The statements of a bundle's manifest.ttl alone, or, with the IRI of a
        // resource the manifest names, also of every file it gives for that
        // resource (rdfs:seeAlso), as a host loads a plug-in's data. Throws
        // std::runtime_error when any of the bundle's data files does not read.
        static Lv2Data load (const std::string& bundleFolder, const std::string& resourceIri = {});

        std::vector<Lv2Node> objects (const Lv2Node& subject, const std::string& predicate) const;
        std::vector<Lv2Node> subjects (const std::string& predicate, const Lv2Node& object) const;

        // The local path of a file: IRI.
        static std::string pathOf (const Lv2Node& fileIri);

    private:
        std::shared_ptr<LilvWorldImpl> world;
    };
}
