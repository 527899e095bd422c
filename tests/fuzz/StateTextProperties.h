#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What must hold for the saved state's text reader on its own, for any text:
//   - what it reads nests no deeper than 256 levels and holds no text
//     elements, which the parameter tree has no place for;
//   - where the framework's own XML reader also reads the text, the two give
//     the same parameter tree through ValueTree::fromXml: the same types,
//     properties in the same order with the same values, the same children.
//     Texts with a literal tab or line break are left out of that comparison:
//     XML reads those as spaces inside an attribute value, the framework's
//     reader keeps them.
// Bytes that start with the state envelope's magic number are taken as the
// text after its eight header bytes, so that whole saved states serve as seeds.
namespace brassling::test
{
    // Empty when everything holds, else one line per broken property.
    std::string checkTextReadOf (const std::uint8_t* data, std::size_t size);
}
