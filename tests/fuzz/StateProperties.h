#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What must hold after a host hands the plug-in any bytes as its saved state:
//   - every parameter is inside its range and on its 0.01 step (the switch is
//     0 or 1), both as the engine reads it and as the host sees it;
//   - bytes that cannot be read as our state change nothing at all,
//     parameters or stored tree: too short, no magic number, a length field
//     of 0 or less, text that is not valid UTF-8 or not well-formed XML, a
//     root of another name, and the well-formed text the plug-in refuses (a
//     document type, a processing instruction other than the XML
//     declaration, nesting deeper than 256 levels);
//   - readable bytes set each parameter from the last child whose "id" names
//     it, to its default when there is none or its value is not a number,
//     clamped into the range otherwise;
//   - saving afterwards and restoring that into new instances gives the same
//     parameters, and the same bytes from the second save on; restoring its
//     own saved state changes nothing.
// Whether the bytes are readable is decided here from the envelope's rules and
// an XML parser alone, not by asking the plug-in.
namespace brassling::test
{
    // Restores the bytes into a new instance whose parameters sit away from
    // their defaults and checks all of the above. Returns an empty string when
    // everything holds, else one line per broken property.
    std::string checkRestoreOf (const std::uint8_t* data, std::size_t size);
}
