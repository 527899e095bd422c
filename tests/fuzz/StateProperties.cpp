#include "StateProperties.h"

#include "processor/BrasslingGuitar.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace ParameterIds = brassling::ParameterIds;

namespace brassling::fuzz
{
    namespace
    {
        struct ParameterRule
        {
            const char* id;
            float minimum;
            float maximum;
            float defaultValue;
            bool isSwitch;
            float startValue; // where each check starts from: away from the default, on the grid
        };

        constexpr ParameterRule rules[] = {
            { ParameterIds::input, -12.0f, 30.0f, 6.0f, false, 21.37f },
            { ParameterIds::gate, -80.0f, -20.0f, -55.0f, false, -33.33f },
            { ParameterIds::brightness, 0.0f, 1.0f, 0.65f, false, 0.12f },
            { ParameterIds::mix, 0.0f, 100.0f, 100.0f, false, 42.5f },
            { ParameterIds::level, -36.0f, 6.0f, -6.0f, false, -20.25f },
            { ParameterIds::ensemble, 0.0f, 1.0f, 0.0f, true, 1.0f },
        };

        constexpr int numParameters = 6;
        constexpr double step = 0.01;

        struct Snapshot
        {
            float raw[numParameters];        // as the engine reads them
            float normalised[numParameters]; // as the host sees them
            juce::MemoryBlock bytes;         // the state as saved now

            bool sameParametersAs (const Snapshot& other) const
            {
                return std::memcmp (raw, other.raw, sizeof (raw)) == 0
                    && std::memcmp (normalised, other.normalised, sizeof (normalised)) == 0;
            }
        };

        Snapshot snapshotOf (BrasslingGuitar& processor)
        {
            Snapshot snapshot;

            for (int i = 0; i < numParameters; ++i)
            {
                snapshot.raw[i] = processor.parameters.getRawParameterValue (rules[i].id)->load();
                snapshot.normalised[i] = processor.parameters.getParameter (rules[i].id)->getValue();
            }

            processor.getStateInformation (snapshot.bytes);
            return snapshot;
        }

        void restore (BrasslingGuitar& processor, const void* data, std::size_t size)
        {
            processor.setStateInformation (data, static_cast<int> (size));
        }

        void moveAwayFromDefaults (BrasslingGuitar& processor)
        {
            for (const auto& rule : rules)
            {
                auto* parameter = processor.parameters.getParameter (rule.id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (rule.startValue));
            }
        }

        std::uint32_t littleEndian32 (const std::uint8_t* bytes)
        {
            return std::uint32_t (bytes[0]) | (std::uint32_t (bytes[1]) << 8)
                 | (std::uint32_t (bytes[2]) << 16) | (std::uint32_t (bytes[3]) << 24);
        }

        // Nesting the plug-in refuses to read, counting the root as level 1.
        constexpr int deepestNesting = 256;

        // Up to the first zero byte, the bytes decode as UTF-8 (RFC 3629):
        // every sequence complete and as short as its code point allows, no
        // surrogate halves, no code point above 0x10FFFF.
        bool isValidUtf8UpToZero (const std::uint8_t* bytes, std::size_t size)
        {
            for (std::size_t i = 0; i < size && bytes[i] != 0;)
            {
                const auto lead = bytes[i];
                const int following = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2
                                    : (lead & 0xf8) == 0xf0 ? 3 : -1;

                if (following < 0 || i + static_cast<std::size_t> (following) >= size)
                    return false;

                std::uint32_t codePoint = following == 0 ? lead : lead & (0x3fu >> following);

                for (int k = 1; k <= following; ++k)
                {
                    if ((bytes[i + static_cast<std::size_t> (k)] & 0xc0) != 0x80)
                        return false;
                    codePoint = (codePoint << 6) | (bytes[i + static_cast<std::size_t> (k)] & 0x3fu);
                }

                const std::uint32_t shortest[] = { 0, 0x80, 0x800, 0x10000 };
                const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;

                if (codePoint < shortest[following] || surrogate || codePoint > 0x10ffff)
                    return false;

                i += static_cast<std::size_t> (following) + 1;
            }

            return true;
        }

        // The state's text as a reader of the documented envelope sees it:
        // magic number, then a signed length that must be positive, then as
        // much of that text as is present.
        juce::String envelopeTextOf (const std::uint8_t* data, std::size_t size)
        {
            if (size <= 8 || littleEndian32 (data) != 0x21324356u)
                return {};

            const auto length = static_cast<std::int32_t> (littleEndian32 (data + 4));

            if (length <= 0)
                return {};

            const auto textBytes = std::min (static_cast<std::size_t> (length), size - 8);

            if (! isValidUtf8UpToZero (data + 8, textBytes))
                return {};

            return juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8, static_cast<int> (textBytes));
        }

        // Past leading white space and an XML declaration, no "<?" at all.
        bool hasOnlyTheDeclaration (const juce::String& text)
        {
            auto p = text.getCharPointer();
            while (juce::CharacterFunctions::isWhitespace (*p))
                ++p;

            juce::String rest (p);

            if (rest.startsWith ("<?xml"))
            {
                const auto end = rest.indexOf ("?>");
                rest = end < 0 ? juce::String() : rest.substring (end + 2);
            }

            return rest.indexOf ("<?") < 0;
        }

        // Every '&' starts one of the five predefined entities, or a numeric
        // reference of at most 12 decimal or 8 hex digits.
        bool hasOnlyPlainReferences (const juce::String& text)
        {
            for (int at = text.indexOfChar ('&'); at >= 0; at = text.indexOfChar (at + 1, '&'))
            {
                const auto rest = text.substring (at + 1, at + 16);
                const auto body = rest.upToFirstOccurrenceOf (";", false, false);

                if (! rest.contains (";"))
                    return false;

                if (juce::StringArray { "amp", "quot", "apos", "lt", "gt" }.contains (body))
                    continue;

                const bool hex = body.startsWith ("#x") || body.startsWith ("#X");
                const auto digits = body.substring (hex ? 2 : 1);
                const bool numeric = body.startsWith ("#") && digits.isNotEmpty()
                                  && digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789")
                                  && digits.length() <= (hex ? 8 : 12);

                if (! numeric)
                    return false;
            }

            return true;
        }

        struct TreeFacts
        {
            int depth = 0;
            bool repeatsAnAttribute = false;
        };

        TreeFacts factsOf (const juce::XmlElement& root)
        {
            TreeFacts facts;
            std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

            while (! pending.empty())
            {
                const auto [element, level] = pending.back();
                pending.pop_back();
                facts.depth = std::max (facts.depth, level);

                juce::StringArray names;
                for (int i = 0; i < element->getNumAttributes(); ++i)
                    names.add (element->getAttributeName (i));

                const auto count = names.size();
                names.removeDuplicates (false);
                facts.repeatsAnAttribute = facts.repeatsAnAttribute || names.size() != count;

                for (const auto* child : element->getChildIterator())
                    if (! child->isTextElement())
                        pending.emplace_back (child, level + 1);
            }

            return facts;
        }

        // Parses and judges the text. A tree too deep to keep is destroyed
        // here, on whichever thread parsed it.
        std::unique_ptr<juce::XmlElement> readableTreeOf (const juce::String& text)
        {
            auto xml = juce::parseXML (text);

            if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("BrasslingGuitar"))
                return {};

            const auto facts = factsOf (*xml);

            if (facts.depth > deepestNesting || facts.repeatsAnAttribute)
                return {};

            return xml;
        }

        // Deeply nested text is parsed on a thread with a stack big enough for
        // the framework's recursive reader, which the checks must survive too.
        class RoomyThread : public juce::Thread
        {
        public:
            explicit RoomyThread (std::function<void()> jobToRun)
                : juce::Thread ("state check", 512 * 1024 * 1024), job (std::move (jobToRun)) {}

            void run() override { job(); }

        private:
            std::function<void()> job;
        };

        // The state's XML root when the bytes are ours to read, else null:
        // readable envelope, valid UTF-8, no document type, no processing
        // instruction but the declaration, only plain references, text
        // that parses, a root named "BrasslingGuitar" in any letter case, no
        // deeper nesting than the limit and no repeated attribute.
        std::unique_ptr<juce::XmlElement> readableXmlOf (const std::uint8_t* data, std::size_t size)
        {
            const auto text = envelopeTextOf (data, size);

            if (text.isEmpty() || text.containsIgnoreCase ("<!DOCTYPE") || ! hasOnlyTheDeclaration (text)
                || ! hasOnlyPlainReferences (text))
                return {};

            if (text.length() - text.removeCharacters ("<").length() <= deepestNesting)
                return readableTreeOf (text);

            std::unique_ptr<juce::XmlElement> xml;
            RoomyThread thread ([&] { xml = readableTreeOf (text); });
            thread.startThread();
            thread.waitForThreadToExit (-1);
            return xml;
        }

        // The value the last child for this parameter asks for, or nothing
        // when there is no such child or it gives no usable number. The
        // framework connects a parameter to the last child whose "id" names
        // it, whatever the child's type.
        std::optional<float> requestedValue (const juce::ValueTree& state, const char* id)
        {
            std::optional<float> requested;
            bool found = false;

            for (const auto& child : state)
            {
                if (child.getProperty ("id").toString() != id)
                    continue;

                found = true;
                requested.reset();

                if (child.hasProperty ("value"))
                {
                    const auto value = static_cast<float> (static_cast<double> (child.getProperty ("value")));

                    if (! std::isnan (value))
                        requested = value;
                }
            }

            return found ? requested : std::nullopt;
        }

        class Report
        {
        public:
            template <typename... Parts>
            void fail (const Parts&... parts)
            {
                ((text << parts), ...);
                text << '\n';
            }

            std::string str() const { return text.str(); }

        private:
            std::ostringstream text;
        };

        void checkInRangeAndOnStep (const Snapshot& snapshot, const char* when, Report& report)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto& rule = rules[i];
                const auto raw = snapshot.raw[i];
                const auto normalised = snapshot.normalised[i];

                if (! (normalised >= 0.0f && normalised <= 1.0f))
                    report.fail (when, ": ", rule.id, " shows the host the normalised value ", normalised);

                if (rule.isSwitch)
                {
                    if (raw != 0.0f && raw != 1.0f)
                        report.fail (when, ": ", rule.id, " is ", raw, ", neither 0 nor 1");
                    continue;
                }

                if (! (raw >= rule.minimum && raw <= rule.maximum))
                {
                    report.fail (when, ": ", rule.id, " is ", raw, ", outside ", rule.minimum, "..", rule.maximum);
                    continue;
                }

                const auto steps = (static_cast<double> (raw) - rule.minimum) / step;

                if (std::abs (steps - std::round (steps)) > 2.0e-3)
                    report.fail (when, ": ", rule.id, " is ", raw, ", off the 0.01 step");
            }
        }

        void checkAppliedAsRequested (const Snapshot& after, const juce::ValueTree& state, Report& report)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto& rule = rules[i];
                const auto requested = requestedValue (state, rule.id).value_or (rule.defaultValue);
                const auto actual = after.raw[i];

                if (rule.isSwitch)
                {
                    const bool onTheEdge = std::abs (requested - 0.5f) < 1.0e-6f;
                    const float expected = requested >= 0.5f ? 1.0f : 0.0f;

                    if (! onTheEdge && actual != expected)
                        report.fail ("restored: ", rule.id, " is ", actual, " where ", requested, " gives ", expected);
                    continue;
                }

                const auto clamped = std::clamp (requested, rule.minimum, rule.maximum);

                // Nearest step: within half a step, with room for float rounding.
                if (! (std::abs (static_cast<double> (actual) - clamped) <= step * 0.5 + 1.0e-4))
                    report.fail ("restored: ", rule.id, " is ", actual, " where ", requested, " asks for ", clamped);
            }
        }

        std::string valuesText (const Snapshot& snapshot)
        {
            std::string text;
            for (int i = 0; i < numParameters; ++i)
                text += std::string (rules[i].id) + "=" + std::to_string (snapshot.raw[i]) + " ";
            return text;
        }

        // Where two saved states first differ, as text, for the report.
        std::string firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        {
            const auto* x = static_cast<const char*> (a.getData());
            const auto* y = static_cast<const char*> (b.getData());
            const auto common = std::min (a.getSize(), b.getSize());
            std::size_t at = 0;

            while (at < common && x[at] == y[at])
                ++at;

            const auto from = at > 40 ? at - 40 : 0;
            const auto excerpt = [from] (const char* bytes, std::size_t size) {
                return juce::String::fromUTF8 (bytes + from, static_cast<int> (std::min<std::size_t> (size - from, 120))).toStdString();
            };

            return " at byte " + std::to_string (at) + ": \"" + excerpt (x, a.getSize()) + "\" against \"" + excerpt (y, b.getSize()) + "\"";
        }

        // Saving and restoring gives the parameters back bit for bit. The
        // first save may still carry a value as the text it was read from
        // (the framework writes a value back only when the restore changed
        // it), so the bytes must come back exactly from the second save on.
        void checkRoundTrip (BrasslingGuitar& processor, const Snapshot& after, Report& report)
        {
            BrasslingGuitar fresh;
            restore (fresh, after.bytes.getData(), after.bytes.getSize());
            const auto inFresh = snapshotOf (fresh);

            if (! inFresh.sameParametersAs (after))
                report.fail ("round trip: a new instance restored from the saved state has other parameters: ",
                             valuesText (inFresh), " against ", valuesText (after), " from \"",
                             juce::String::fromUTF8 (static_cast<const char*> (after.bytes.getData()) + 8,
                                                     static_cast<int> (after.bytes.getSize()) - 9).toStdString(), "\"");

            if (inFresh.bytes != after.bytes)
            {
                BrasslingGuitar second;
                restore (second, inFresh.bytes.getData(), inFresh.bytes.getSize());
                const auto inSecond = snapshotOf (second);

                if (! inSecond.sameParametersAs (after))
                    report.fail ("round trip: a second new instance has other parameters");

                if (inSecond.bytes != inFresh.bytes)
                    report.fail ("round trip: a state saved after a restore saves other bytes when restored",
                                 firstDifference (inFresh.bytes, inSecond.bytes));
            }

            restore (processor, after.bytes.getData(), after.bytes.getSize());
            const auto again = snapshotOf (processor);

            if (! again.sameParametersAs (after) || again.bytes != after.bytes)
                report.fail ("round trip: restoring its own saved state changes the instance",
                             firstDifference (after.bytes, again.bytes));
        }
    }

    std::string checkRestoreOf (const std::uint8_t* data, std::size_t size)
    {
        Report report;

        BrasslingGuitar processor;
        moveAwayFromDefaults (processor);
        const auto before = snapshotOf (processor);

        restore (processor, data, size);
        const auto after = snapshotOf (processor);

        checkInRangeAndOnStep (after, "restored", report);

        const auto xml = readableXmlOf (data, size);
        const bool readable = xml != nullptr;

        if (! readable)
        {
            if (! after.sameParametersAs (before))
                report.fail ("ignored data changed a parameter");

            if (after.bytes != before.bytes)
                report.fail ("ignored data changed the stored state");
        }
        else
        {
            checkAppliedAsRequested (after, juce::ValueTree::fromXml (*xml), report);
        }

        checkRoundTrip (processor, after, report);
        return report.str();
    }
}
