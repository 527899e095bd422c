/*
 * Restores arbitrary bytes into a live processor and reports every broken expectation as text.
 * checkRestoreOf moves an instance off its defaults, takes a Snapshot before and after the
 * restore, and separately works out from the bytes, with expat, what they ask for. Unreadable
 * bytes must leave both snapshots equal, while readable ones must give the requested values. A
 * last stage saves and restores again, in new instances and then in the same one. Findings collect
 * in one Report, so a single input can yield several lines. Parameters are matched by index across
 * the rules table, the start values and the snapshot arrays.
 */
#include "StateProperties.h"

#include "ExpectedParameters.h"
#include "StateEnvelope.h"

#include "processor/BrasslingGuitar.h"

#include <expat.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

namespace brassling::test
{
    namespace
    {
        // What a restore must keep each parameter to: its range, its
        // default, whether it is a switch.
        constexpr auto& rules = brassling::test::expectedParameters;
        // The start values and the snapshot arrays take their size and order from the rules table:
        // index i has to mean the same parameter in all of them.
        constexpr int numParameters = brassling::test::numExpectedParameters;

        // Where each check starts from: away from the defaults, on the grid.
        constexpr float startValues[numParameters] = { 21.37f, -33.33f, 0.12f, 42.5f, -20.25f, 1.0f };
        // Held in double so that dividing by it adds no float rounding of its own to the step
        // check.
        constexpr double step = 0.01;

        // The parameters and the saved bytes at one moment. The bytes are kept beside the values
        // because a restore can alter the stored state without moving a parameter.
        struct Snapshot
        {
            float raw[numParameters];        // as the engine reads them
            float normalised[numParameters]; // as the host sees them
            juce::MemoryBlock bytes;         // the state as saved now

            // Compares bit patterns, not numbers: 0.0 and -0.0 count as different, and a NaN
            // equals itself when its bits match. Plain float arrays have no padding, so memcmp
            // sees nothing but the values.
            bool sameParametersAs (const Snapshot& other) const
            {
                return std::memcmp (raw, other.raw, sizeof (raw)) == 0
                       && std::memcmp (normalised, other.normalised, sizeof (normalised)) == 0;
            }
        };

        // Every id in the rules table must exist in the processor, because both lookups are
        // dereferenced without a null check.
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

        // The size is narrowed to int for the framework's interface, so it has to fit in one.
        void restore (BrasslingGuitar& processor, const void* data, std::size_t size)
        {
            processor.setStateInformation (data, static_cast<int> (size));
        }

        // With the parameters at their defaults, a restore that wrongly reset them would look the
        // same as one that changed nothing. The start values are in real units, hence the
        // conversion to 0..1 before they are set.
        void moveAwayFromDefaults (BrasslingGuitar& processor)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                auto* parameter = processor.parameters.getParameter (rules[i].id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (startValues[i]));
            }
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
                // The high bits of the lead byte give the number of bytes that follow: 0xC3 gives
                // 1, 0xE2 gives 2, 0xF0 gives 3. A stray continuation byte such as 0x80, or
                // anything from 0xF8 up, gives -1.
                const int following = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1
                                                    : (lead & 0xf0) == 0xe0   ? 2
                                                    : (lead & 0xf8) == 0xf0   ? 3
                                                                              : -1;

                // The last byte of the sequence sits at i + following, which must be below size.
                // This test comes before the loop that reads those bytes.
                if (following < 0 || i + static_cast<std::size_t> (following) >= size)
                    return false;

                // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or
                // 3 following bytes. E2 82 AC starts as 0x2, becomes 0x82 after the second byte
                // and 0x20AC after the third.
                std::uint32_t codePoint = following == 0 ? lead : lead & (0x3fu >> following);

                for (int k = 1; k <= following; ++k)
                {
                    if ((bytes[i + static_cast<std::size_t> (k)] & 0xc0) != 0x80)
                        return false;
                    codePoint = (codePoint << 6) | (bytes[i + static_cast<std::size_t> (k)] & 0x3fu);
                }

                // Indexed by the number of following bytes. C0 80 decodes to 0, below the 0x80
                // that a two-byte sequence must reach, so it is refused as overlong.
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
            // Two four-byte words come first, so eight bytes or fewer hold no text. Passing this
            // test also keeps size - 8 below from wrapping round.
            if (size <= 8 || brassling::test::envelopeWordAt (data, 0) != brassling::test::stateEnvelopeMagic)
                return {};

            // Read as signed, a length word of 0xFFFFFFFF is -1 and is refused instead of counting
            // as a huge length.
            const auto length = static_cast<std::int32_t> (brassling::test::envelopeWordAt (data, 4));

            if (length <= 0)
                return {};

            // A length that claims more than is there is cut, not refused: 100 claimed in a
            // 20-byte input leaves 12 bytes of text.
            const auto textBytes = std::min (static_cast<std::size_t> (length), size - 8);

            if (! isValidUtf8UpToZero (data + 8, textBytes))
                return {};

            return juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8, static_cast<int> (textBytes));
        }

        // What a reader of the documented format sees in the text: whether it
        // is readable (well-formed XML, no document type, no processing
        // instruction but the declaration, no nesting deeper than the limit,
        // a root named "BrasslingGuitar" in any letter case) and, in order,
        // the "id" and "value" attributes of the root's children.
        struct ReadableState
        {
            // The optionals keep a missing attribute apart from one that is present but empty.
            struct Child
            {
                std::optional<juce::String> id;
                std::optional<juce::String> value;
            };

            std::vector<Child> children;
        };

        // Good for one scan per object: depth, root name and children build up in the members and
        // are not reset. The handlers are static because expat takes plain function pointers, and
        // they reach the object through the user data pointer.
        class StateScan
        {
        public:
            std::optional<ReadableState> scan (const juce::String& text)
            {
                // The deleter frees the parser on every way out of the function.
                std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);
                XML_SetUserData (parser.get(), this);
                XML_SetElementHandler (parser.get(), onStart, onEnd);
                XML_SetStartDoctypeDeclHandler (parser.get(), onDocumentType);
                XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);

                const auto utf8 = text.toStdString();
                // The whole text goes in as one final piece, so an element still open at the end
                // is an error and not a wait for more input.
                const bool wellFormed = XML_Parse (parser.get(), utf8.data(), static_cast<int> (utf8.size()), XML_TRUE) == XML_STATUS_OK;

                // The handlers only take notes and let parsing run on, so the verdict falls here.
                // Expat does not pass the XML declaration to the processing instruction handler,
                // which is why a declaration does not set the refused flag.
                if (! wellFormed || refused || deepest > deepestNesting || ! rootName.equalsIgnoreCase ("BrasslingGuitar"))
                    return std::nullopt;

                return state;
            }

        private:
            static void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                auto& self = *static_cast<StateScan*> (userData);
                // The depth is raised before the comparison, so the root counts as 1. The text
                // <a><b/></a> takes it to 1, then 2, then back to 0, with 2 kept as the deepest.
                self.deepest = std::max (self.deepest, ++self.depth);

                if (self.depth == 1)
                    self.rootName = juce::String::fromUTF8 (name);

                // Only direct children of the root are recorded; elements further down matter for
                // the nesting limit alone.
                if (self.depth != 2)
                    return;

                ReadableState::Child child;
                // Expat passes names and values alternately in one array that ends with a null
                // pointer, hence the step of two.
                for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                {
                    if (std::strcmp (attribute[0], "id") == 0)
                        child.id = juce::String::fromUTF8 (attribute[1]);
                    else if (std::strcmp (attribute[0], "value") == 0)
                        child.value = juce::String::fromUTF8 (attribute[1]);
                }

                self.state.children.push_back (child);
            }

            // Expat also calls this for an empty element such as <a/>, so each start is matched
            // and the depth stays right for the siblings that follow.
            static void XMLCALL onEnd (void* userData, const XML_Char*)
            {
                --static_cast<StateScan*> (userData)->depth;
            }

            // Either one makes the whole text unreadable.
            static void XMLCALL onDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                static_cast<StateScan*> (userData)->refused = true;
            }

            static void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
            {
                static_cast<StateScan*> (userData)->refused = true;
            }

            ReadableState state;
            juce::String rootName;
            int depth = 0;
            // The high-water mark is needed because the depth itself is back at 0 once a
            // well-formed text has ended.
            int deepest = 0;
            bool refused = false;
        };

        // Nothing comes back both for a bad envelope and for refused text; the caller expects the
        // same outcome from either.
        std::optional<ReadableState> readableStateOf (const std::uint8_t* data, std::size_t size)
        {
            const auto text = envelopeTextOf (data, size);

            if (text.isEmpty())
                return std::nullopt;

            return StateScan().scan (text);
        }

        // The value the last child for this parameter asks for, or nothing
        // when there is no such child or it gives no usable number. The
        // framework connects a parameter to the last child whose "id" names
        // it, whatever the child's type.
        std::optional<float> requestedValue (const ReadableState& state, const char* id)
        {
            std::optional<float> requested;
            bool found = false;

            for (const auto& child : state.children)
            {
                // A child without an id is an empty optional, which never equals a string, so it
                // is skipped.
                if (child.id != juce::String (id))
                    continue;

                found = true;
                // Forgets what an earlier child asked for, even if this one has no usable value: a
                // child with value 5 followed by one without a value asks for nothing, and the
                // default applies.
                requested.reset();

                if (child.value.has_value())
                {
                    const auto value = static_cast<float> (child.value->getDoubleValue());

                    // Infinities pass this test and are clamped to a range end later; only NaN
                    // counts as no value.
                    if (! std::isnan (value))
                        requested = value;
                }
            }

            return found ? requested : std::nullopt;
        }

        // Gathers one line per broken property. An empty text is what tells the caller that
        // everything held.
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

                // Written as a negated range test so that NaN, which fails both comparisons, is
                // reported too.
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
                    // A value outside the range gets one line only; its distance from the grid
                    // would add nothing.
                    continue;
                }

                // The grid starts at the minimum, not at zero. With a minimum of -60, for example,
                // -33.33 lies 2667 steps up.
                const auto steps = (static_cast<double> (raw) - rule.minimum) / step;

                // The tolerance is in steps, so 0.002 of a step is 0.00002 in the parameter's
                // unit. That leaves room for a float that cannot hold a multiple of 0.01 exactly.
                if (std::abs (steps - std::round (steps)) > 2.0e-3)
                    report.fail (when, ": ", rule.id, " is ", raw, ", off the 0.01 step");
            }
        }

        // Compares the values as the engine reads them with what the text asks for. The tolerance
        // for a continuous parameter is 0.0051: a request of 21.374 may end as 21.37, which is
        // 0.004 away, but not as 21.38, which is 0.006 away.
        void checkAppliedAsRequested (const Snapshot& after, const ReadableState& state, Report& report)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto& rule = rules[i];
                // The default stands in for a parameter without a child and for one whose last
                // child has no usable value.
                const auto requested = requestedValue (state, rule.id).value_or (rule.defaultValue);
                const auto actual = after.raw[i];

                if (rule.isSwitch)
                {
                    // Rounding on the way to the switch can push a request this close to 0.5 to
                    // either side, so neither result is reported.
                    const bool onTheEdge = std::abs (requested - 0.5f) < 1.0e-6f;
                    const float expected = requested >= 0.5f ? 1.0f : 0.0f;

                    if (! onTheEdge && actual != expected)
                        report.fail ("restored: ", rule.id, " is ", actual, " where ", requested, " gives ", expected);
                    continue;
                }

                // Brings infinities to the ends of the range as well, so the distance below is
                // taken from a finite target.
                const auto clamped = std::clamp (requested, rule.minimum, rule.maximum);

                // Nearest step: within half a step, with room for float rounding.
                if (! (std::abs (static_cast<double> (actual) - clamped) <= step * 0.5 + 1.0e-4))
                    report.fail ("restored: ", rule.id, " is ", actual, " where ", requested, " asks for ", clamped);
            }
        }

        // Prints six decimals, while the snapshots are compared bit by bit, so a reported
        // difference can show as two equal numbers here.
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

            // When one state is the beginning of the other, this stops at the shorter length, and
            // the difference is the extra tail.
            while (at < common && x[at] == y[at])
                ++at;

            // Starts up to 40 bytes early for context, without going below zero: a difference at
            // byte 100 shows bytes 60 to 179 if there are that many.
            const auto from = at > 40 ? at - 40 : 0;
            // The start never lies beyond the end of either block, because it is at most the
            // common length, so size - from cannot wrap.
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
            // A new instance shares nothing with the one under test, so whatever matches must have
            // come through the saved bytes.
            BrasslingGuitar fresh;
            restore (fresh, after.bytes.getData(), after.bytes.getSize());
            const auto inFresh = snapshotOf (fresh);

            if (! inFresh.sameParametersAs (after))
                report.fail ("round trip: a new instance restored from the saved state has other parameters: ",
                             valuesText (inFresh), " against ", valuesText (after), " from \"",
                             brassling::test::stateTextOf (after.bytes).toStdString(),
                             "\"");

            // Equal bytes already show that saving and restoring has settled. Otherwise one more
            // generation is needed: the second save becomes the reference, and the third has to
            // match it exactly.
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

            // Comes after the new instances and overwrites the processor under test. The
            // comparison still holds because the reference is the earlier snapshot, not the live
            // object.
            restore (processor, after.bytes.getData(), after.bytes.getSize());
            const auto again = snapshotOf (processor);

            // Either half can fail alone. If only the parameters differ, the byte position in the
            // message is simply the end of the state.
            if (! again.sameParametersAs (after) || again.bytes != after.bytes)
                report.fail ("round trip: restoring its own saved state changes the instance",
                             firstDifference (after.bytes, again.bytes));
        }
    }

    // The order matters: parameters move first, then the earlier snapshot, the restore and the
    // later snapshot. The round trip goes last because it restores into the same processor again.
    std::string checkRestoreOf (const std::uint8_t* data, std::size_t size)
    {
        Report report;

        BrasslingGuitar processor;
        moveAwayFromDefaults (processor);
        const auto before = snapshotOf (processor);

        restore (processor, data, size);
        const auto after = snapshotOf (processor);

        // Applies to ignored data as well, since the start values must also still be in range and
        // on the grid.
        checkInRangeAndOnStep (after, "restored", report);

        // Worked out from the input alone, so the processor's own verdict cannot influence what is
        // expected of it.
        const auto readableState = readableStateOf (data, size);
        const bool readable = readableState.has_value();

        if (! readable)
        {
            if (! after.sameParametersAs (before))
                report.fail ("ignored data changed a parameter");

            // Catches a change in the stored tree that no parameter shows.
            if (after.bytes != before.bytes)
                report.fail ("ignored data changed the stored state");
        }
        else
        {
            checkAppliedAsRequested (after, *readableState, report);
        }

        checkRoundTrip (processor, after, report);
        return report.str();
    }
}
