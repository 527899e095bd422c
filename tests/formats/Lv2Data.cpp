#include "Lv2Data.h"

#include <lilv/lilv.h>
#include <serd/serd.h>

#include <filesystem>
#include <stdexcept>

namespace brassling::test
{
    namespace
    {
        Lv2Node nodeFrom (const LilvNode* node)
        {
            Lv2Node result;
            result.text = lilv_node_as_string (node);

            if (lilv_node_is_uri (node))
                result.kind = Lv2Node::Kind::iri;
            else if (lilv_node_is_blank (node))
                result.kind = Lv2Node::Kind::blank;
            else if (lilv_node_is_int (node) || lilv_node_is_float (node))
                result.kind = Lv2Node::Kind::number;
            else
                result.kind = Lv2Node::Kind::literal;

            result.node.reset (lilv_node_duplicate (node), [] (const LilvNode* n) { lilv_node_free (const_cast<LilvNode*> (n)); });
            return result;
        }

        using OwnedNode = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

        OwnedNode uriNode (LilvWorld* world, const std::string& uri)
        {
            return { lilv_new_uri (world, uri.c_str()), &lilv_node_free };
        }

        // An IRI is made anew in the world asked, so that an IRI found in one
        // set of data can be asked about in another. A blank node has no other
        // name than the node found, so it is asked about in its own data only.
        const LilvNode* lilvNodeOf (LilvWorld* world, const Lv2Node& node, OwnedNode& storage)
        {
            if (node.kind == Lv2Node::Kind::iri)
            {
                storage = uriNode (world, node.text);
                return storage.get();
            }

            if (node.node == nullptr)
                throw std::logic_error ("only IRIs can be named from outside the data: " + node.text);

            return node.node.get();
        }

        // lilv goes on past a syntax error in a manifest with the statements
        // before it, so every data file is first read through serd, the parser
        // lilv reads with, to make a malformed file fail rather than half read.
        void requireWellFormedTurtle (const std::filesystem::path& file)
        {
            auto* reader = serd_reader_new (SERD_TURTLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            const auto status = serd_reader_read_file (reader, reinterpret_cast<const uint8_t*> (file.c_str()));
            serd_reader_free (reader);

            if (status != SERD_SUCCESS)
                throw std::runtime_error (file.string() + " is not well-formed Turtle: "
                                          + reinterpret_cast<const char*> (serd_strerror (status)));
        }

        std::vector<Lv2Node> collect (LilvNodes* found)
        {
            std::vector<Lv2Node> result;

            LILV_FOREACH (nodes, i, found)
            result.push_back (nodeFrom (lilv_nodes_get (found, i)));

            lilv_nodes_free (found);
            return result;
        }
    }

    Lv2Data Lv2Data::load (const std::string& bundleFolder, const std::string& resourceIri)
    {
        for (const auto& entry : std::filesystem::directory_iterator (bundleFolder))
            if (entry.path().extension() == ".ttl")
                requireWellFormedTurtle (entry.path());

        Lv2Data data;
        data.world.reset (lilv_world_new(), [] (LilvWorldImpl* w) { lilv_world_free (w); });
        auto* world = data.world.get();

        // A bundle is named by its folder's IRI, with the closing slash.
        auto* folderUri = lilv_new_file_uri (world, nullptr, (bundleFolder + "/").c_str());
        OwnedNode bundle { folderUri, &lilv_node_free };
        lilv_world_load_bundle (world, bundle.get());

        if (! resourceIri.empty())
        {
            const auto resource = uriNode (world, resourceIri);

            if (lilv_world_load_resource (world, resource.get()) < 1)
                throw std::runtime_error ("the data files of " + resourceIri + " do not read");
        }

        return data;
    }

    std::vector<Lv2Node> Lv2Data::objects (const Lv2Node& subject, const std::string& predicate) const
    {
        auto* w = world.get();
        OwnedNode subjectStorage { nullptr, &lilv_node_free };
        const auto predicateNode = uriNode (w, predicate);
        return collect (lilv_world_find_nodes (w, lilvNodeOf (w, subject, subjectStorage), predicateNode.get(), nullptr));
    }

    std::vector<Lv2Node> Lv2Data::subjects (const std::string& predicate, const Lv2Node& object) const
    {
        auto* w = world.get();
        OwnedNode objectStorage { nullptr, &lilv_node_free };
        const auto predicateNode = uriNode (w, predicate);
        return collect (lilv_world_find_nodes (w, nullptr, predicateNode.get(), lilvNodeOf (w, object, objectStorage)));
    }

    std::string Lv2Data::pathOf (const Lv2Node& fileIri)
    {
        char* path = lilv_file_uri_parse (fileIri.text.c_str(), nullptr);

        if (path == nullptr)
            throw std::runtime_error ("not a file: IRI: " + fileIri.text);

        std::string result (path);
        lilv_free (path);
        return result;
    }
}
