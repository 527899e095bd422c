// The static expat of the Windows build links and parses: the saved-state
// reader uses it on every platform.

#include <expat.h>

#include <gtest/gtest.h>

#include <cstring>

TEST (ExpatOnWindows, ParsesAStateDocumentAndRefusesABrokenOne)
{
    const struct
    {
        const char* text;
        bool wellFormed;
        // Start tags, the root included: one BrasslingGuitar and two PARAM make 3. It is compared
        // only for well-formed text.
        int elements;
    } cases[] = {
        { "<BrasslingGuitar><PARAM id=\"mix\" value=\"50\"/><PARAM id=\"gate\" value=\"-55\"/></BrasslingGuitar>", true, 3 },
        { "<BrasslingGuitar><PARAM id=\"mix\"></BrasslingGuitar>", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto* parser = XML_ParserCreate (nullptr);
        ASSERT_NE (parser, nullptr);

        int elements = 0;
        XML_SetUserData (parser, &elements);
        // The handler gets the counter as its user data, since a C callback cannot capture it.
        XML_SetStartElementHandler (parser, [] (void* count, const XML_Char*, const XML_Char**) { ++*static_cast<int*> (count); });

        // XML_TRUE marks the last piece of input. The broken text fails where the root's end tag
        // meets the still open PARAM.
        const auto status = XML_Parse (parser, c.text, static_cast<int> (std::strlen (c.text)), XML_TRUE);
        EXPECT_EQ (status == XML_STATUS_OK, c.wellFormed);
        if (c.wellFormed)
        {
            EXPECT_EQ (elements, c.elements);
        }

        XML_ParserFree (parser);
    }
}
