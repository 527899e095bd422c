#include "ExpectedParameters.h"
#include "Lv2Data.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace brassling::test;

// What an LV2 host learns about the plug-in from the bundle's data files,
// which the build writes from the processor: identity, version, the ports
// (the first release's, then the six settings and the sounded pitch), and
// no parameter beside them.

namespace
{
    namespace fs = std::filesystem;

    const std::string pluginUri = BRASSLING_LV2_URI;

    const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
    const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
    const std::string doap = "http://usefulinc.com/ns/doap#";
    const std::string foaf = "http://xmlns.com/foaf/0.1/";
    const std::string atom = "http://lv2plug.in/ns/ext/atom#";
    const std::string patch = "http://lv2plug.in/ns/ext/patch#";
    const std::string pg = "http://lv2plug.in/ns/ext/port-groups#";
    const std::string ui = "http://lv2plug.in/ns/extensions/ui#";

    const auto plugin = Lv2Node::iri (pluginUri);

    // A file the data names, as a path.
    fs::path fileInBundle (const Lv2Node& file)
    {
        return fs::path (Lv2Data::pathOf (file));
    }

    std::set<std::string> texts (const std::vector<Lv2Node>& nodes)
    {
        std::set<std::string> result;

        for (const auto& node : nodes)
            result.insert (node.text);

        return result;
    }

    class Lv2Bundle : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            try
            {
                manifest = Lv2Data::load (BRASSLING_LV2_BUNDLE);
                dsp = Lv2Data::load (BRASSLING_LV2_BUNDLE, pluginUri);
            }
            catch (const std::exception& error)
            {
                loadError = error.what();
            }
        }

        void SetUp() override
        {
            ASSERT_TRUE (loadError.empty()) << "the bundle's data files do not read: " << loadError;
        }

        // The one object of a property that must be stated exactly once.
        static Lv2Node only (const Lv2Data& graph, const Lv2Node& subject, const std::string& predicate)
        {
            const auto found = graph.objects (subject, predicate);

            if (found.size() != 1)
            {
                ADD_FAILURE() << subject.text << " has " << found.size() << " values for " << predicate;
                return {};
            }

            return found.front();
        }

        static double number (const Lv2Data& graph, const Lv2Node& subject, const std::string& predicate)
        {
            const auto node = only (graph, subject, predicate);
            EXPECT_EQ (node.kind, Lv2Node::Kind::number) << predicate << " of " << subject.text;
            return node.kind == Lv2Node::Kind::number ? std::stod (node.text) : 0.0;
        }

        inline static std::string loadError;
        inline static Lv2Data manifest;
        inline static Lv2Data dsp;
    };
} // namespace

TEST_F (Lv2Bundle, ManifestDeclaresThePluginItsBinaryAndItsWindow)
{
    EXPECT_EQ (manifest.subjects (rdf + "type", Lv2Node::iri (lv2 + "Plugin")), std::vector<Lv2Node> { plugin });

    const auto binary = only (manifest, plugin, lv2 + "binary");
    EXPECT_TRUE (fs::is_regular_file (fileInBundle (binary))) << binary.text;
    EXPECT_TRUE (fs::is_regular_file (fileInBundle (only (manifest, plugin, rdfs + "seeAlso"))));

    // The editor, as an X11 window from the same binary.
    const auto window = only (dsp, plugin, ui + "ui");
    EXPECT_EQ (only (manifest, window, rdf + "type").text, ui + "X11UI");
    EXPECT_EQ (only (manifest, window, lv2 + "binary"), binary);
    EXPECT_TRUE (fs::is_regular_file (fileInBundle (only (manifest, window, rdfs + "seeAlso"))));

    // The factory presets, each with its name; the single unnamed program is
    // no preset, which hosts would list as a blank entry.
    const auto presets = manifest.subjects (lv2 + "appliesTo", plugin);
    std::set<std::string> names;

    for (const auto& preset : presets)
    {
        EXPECT_EQ (only (manifest, preset, rdf + "type").text, "http://lv2plug.in/ns/ext/presets#Preset");
        EXPECT_TRUE (fs::is_regular_file (fileInBundle (only (manifest, preset, rdfs + "seeAlso"))));
        names.insert (only (manifest, preset, rdfs + "label").text);
    }

    std::set<std::string> expectedNames;

    for (const auto& preset : brassling::factoryPresets::all)
        expectedNames.insert (preset.name);

    EXPECT_EQ (names, expectedNames);
}

TEST_F (Lv2Bundle, IdentityIsTheSameAsInEveryOtherFormat)
{
    // An effect of the pitch class, as the VST3 is "Fx|Pitch Shift", not an
    // instrument; a project too, which its maintainer and release describe.
    EXPECT_EQ (texts (dsp.objects (plugin, rdf + "type")),
               (std::set<std::string> { lv2 + "Plugin", lv2 + "PitchPlugin", doap + "Project" }));
    EXPECT_EQ (only (dsp, plugin, doap + "name").text, "Brassling Guitar");

    const auto maintainer = only (dsp, plugin, doap + "maintainer");
    EXPECT_EQ (only (dsp, maintainer, foaf + "name").text, "VORQ");

    const auto release = only (dsp, plugin, doap + "release");
    EXPECT_EQ (only (dsp, release, doap + "revision").text, "1.0.0");

    // LV2's own version under the URI, in the manifest, where hosts compare
    // versions: 2.0, after the first release's 0.0, for the ports added.
    EXPECT_EQ (number (manifest, plugin, lv2 + "minorVersion"), 2.0);
    EXPECT_EQ (number (manifest, plugin, lv2 + "microVersion"), 0.0);

    EXPECT_TRUE (texts (dsp.objects (plugin, lv2 + "optionalFeature")).count (lv2 + "hardRTCapable"));
}

// The first release's ports keep their indices, symbols and types, as a
// plug-in that keeps its URI must; every port added after them may be left
// unconnected.
TEST_F (Lv2Bundle, PortsAreTheFirstReleasesThenTheSixSettingsAndThePitch)
{
    struct ExpectedPort
    {
        int index;
        const char* symbol;
        const char* name;
        std::set<std::string> types;
        std::string designation;
    };

    const std::set<std::string> audioIn { lv2 + "InputPort", lv2 + "AudioPort" };
    const std::set<std::string> audioOut { lv2 + "OutputPort", lv2 + "AudioPort" };
    const std::set<std::string> controlIn { lv2 + "InputPort", lv2 + "ControlPort" };
    const std::set<std::string> controlOut { lv2 + "OutputPort", lv2 + "ControlPort" };
    const auto& settings = brassling::test::expectedParameters;

    const ExpectedPort expected[] = {
        { 0, "audio_in_1", "Audio In 1", audioIn, pg + "left" },
        { 1, "audio_in_2", "Audio In 2", audioIn, pg + "right" },
        { 2, "audio_out_1", "Audio Out 1", audioOut, pg + "left" },
        { 3, "audio_out_2", "Audio Out 2", audioOut, pg + "right" },
        { 4, "in", "In", { lv2 + "InputPort", atom + "AtomPort" }, "" },
        { 5, "out", "Out", { lv2 + "OutputPort", atom + "AtomPort" }, "" },
        { 6, "latency", "Latency", controlOut, lv2 + "latency" },
        { 7, "freeWheeling", "Free Wheeling", controlIn, lv2 + "freeWheeling" },
        { 8, "enabled", "Enabled", controlIn, lv2 + "enabled" },
        { 9, settings[0].id, settings[0].name, controlIn, "" },
        { 10, settings[1].id, settings[1].name, controlIn, "" },
        { 11, settings[2].id, settings[2].name, controlIn, "" },
        { 12, settings[3].id, settings[3].name, controlIn, "" },
        { 13, settings[4].id, settings[4].name, controlIn, "" },
        { 14, settings[5].id, settings[5].name, controlIn, "" },
        { 15, "pitch", "Pitch", controlOut, "" },
    };

    const auto ports = dsp.objects (plugin, lv2 + "port");
    ASSERT_EQ (ports.size(), std::size (expected));

    std::map<int, Lv2Node> portsByIndex;

    for (const auto& port : ports)
        portsByIndex[static_cast<int> (number (dsp, port, lv2 + "index"))] = port;

    for (const auto& want : expected)
    {
        SCOPED_TRACE (want.symbol);
        ASSERT_EQ (portsByIndex.count (want.index), 1u);
        const auto& port = portsByIndex[want.index];

        EXPECT_EQ (only (dsp, port, lv2 + "symbol").text, want.symbol);
        EXPECT_EQ (only (dsp, port, lv2 + "name").text, want.name);
        EXPECT_EQ (texts (dsp.objects (port, rdf + "type")), want.types);

        if (! want.designation.empty())
        {
            EXPECT_EQ (only (dsp, port, lv2 + "designation").text, want.designation);
        }

        const auto optional = texts (dsp.objects (port, lv2 + "portProperty")).count (lv2 + "connectionOptional") == 1;
        EXPECT_EQ (optional, want.index >= 4) << "the audio ports are always connected, every other port may be left out";
    }

    // The audio ports belong to the plug-in's two buses, under their names.
    const auto guitar = only (dsp, plugin, pg + "mainInput");
    const auto output = only (dsp, plugin, pg + "mainOutput");
    EXPECT_EQ (only (dsp, guitar, lv2 + "name").text, "Guitar");
    EXPECT_EQ (only (dsp, output, lv2 + "name").text, "Output");

    for (int index = 0; index < 4; ++index)
        EXPECT_EQ (only (dsp, portsByIndex[index], pg + "group"), index < 2 ? guitar : output) << index;

    // No MIDI, no parameter messages: the event ports carry nothing.
    EXPECT_TRUE (dsp.objects (portsByIndex[4], atom + "supports").empty());
    EXPECT_TRUE (dsp.objects (portsByIndex[5], atom + "supports").empty());

    // "enabled" is the host's bypass switch; it starts switched on (processing).
    const auto& enabled = portsByIndex[8];
    EXPECT_EQ (number (dsp, enabled, lv2 + "default"), 1.0);
    EXPECT_EQ (number (dsp, enabled, lv2 + "minimum"), 0.0);
    EXPECT_EQ (number (dsp, enabled, lv2 + "maximum"), 1.0);
    EXPECT_TRUE (texts (dsp.objects (enabled, lv2 + "portProperty")).count (lv2 + "toggled"));

    EXPECT_TRUE (texts (dsp.objects (portsByIndex[6], lv2 + "portProperty")).count (lv2 + "reportsLatency"));
}

// No second way to set a setting: no patch parameter, no parameter messages.
TEST_F (Lv2Bundle, NoParameterBesideThePorts)
{
    EXPECT_TRUE (dsp.objects (plugin, patch + "writable").empty());
    EXPECT_TRUE (dsp.objects (plugin, patch + "readable").empty());
    EXPECT_TRUE (dsp.subjects (rdf + "type", Lv2Node::iri (lv2 + "Parameter")).empty());
}
