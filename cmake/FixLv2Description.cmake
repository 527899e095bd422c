# Run as a script (cmake -P) after the framework has written the LV2 bundle's
# description: mends what its generator writes that LV2 hosts and validators
# read wrong. Each edit either applies, or has applied already; text that is
# neither means the generator changed, and the build stops so that the edit
# is looked at again.
#
#   cmake -DBUNDLE=<the .lv2 folder> -P FixLv2Description.cmake

if (NOT IS_DIRECTORY "${BUNDLE}")
    message (FATAL_ERROR "FixLv2Description: no LV2 bundle at '${BUNDLE}'")
endif ()

function (brassling_mend file before after why)
    file (READ "${BUNDLE}/${file}" text)
    string (FIND "${text}" "${before}" found_before)

    if (NOT found_before EQUAL -1)
        string (REPLACE "${before}" "${after}" text "${text}")
        file (WRITE "${BUNDLE}/${file}" "${text}")
        return ()
    endif ()

    # A removal leaves nothing to recognise; a replacement must be there.
    string (FIND "${text}" "${after}" found_after)

    if (NOT "${after}" STREQUAL "" AND found_after EQUAL -1)
        message (FATAL_ERROR "FixLv2Description: ${file} no longer holds the text to mend (${why})")
    endif ()
endfunction ()

# The company has no web address or e-mail; the generator writes them as
# empty IRIs, which hosts resolve to the description file itself.
brassling_mend (dsp.ttl "\t\tfoaf:homepage <> ;\n" "" "an empty homepage")
brassling_mend (dsp.ttl "\t\tfoaf:mbox <> ;\n" "" "an empty e-mail")

# doap:maintainer and doap:release describe a project; the plug-in is one.
brassling_mend (dsp.ttl "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin , doap:Project ;\n\tdoap:name"
                "the plug-in as a doap:Project")

# ui:noUserResize is a feature, not extension data; the window still states
# it as an optional feature. opts:interface is extension data, not a feature.
brassling_mend (ui.ttl "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                "\t\topts:interface ,\n\t\tui:resize ;" "noUserResize as extension data")
brassling_mend (ui.ttl "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;"
                "\t\tui:noUserResize ,\n\t\topts:options ;" "the options interface as a feature")

# The preset's state holds the program number under a key the description
# never defines; defined here, with a label, as the state extension asks.
file (READ "${BUNDLE}/manifest.ttl" manifest)
string (REGEX MATCH "<([^>]*:Program)>" program_key "${manifest}")

if (NOT program_key)
    message (FATAL_ERROR "FixLv2Description: manifest.ttl names no program key")
endif ()

set (program_definition "\n${program_key}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n\t<http://www.w3.org/2000/01/rdf-schema#label> \"Program\" ;\n\t<http://www.w3.org/2000/01/rdf-schema#range> <http://www.w3.org/2001/XMLSchema#int> .\n")
string (FIND "${manifest}" "${program_definition}" defined)

if (defined EQUAL -1)
    file (APPEND "${BUNDLE}/manifest.ttl" "${program_definition}")
endif ()
