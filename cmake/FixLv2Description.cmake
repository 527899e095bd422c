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

# Its class, which hosts sort and label plug-ins by (the VST3 says Fx |
# Pitch Shift); without one they fall back to a label of doap:Project. And
# doap:maintainer and doap:release describe a project; the plug-in is one.
brassling_mend (dsp.ttl "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin , lv2:PitchPlugin , doap:Project ;\n\tdoap:name"
                "the plug-in's class, and the plug-in as a doap:Project")

# The ensemble switch: the generator marks the parameter with the port
# properties lv2:toggled and lv2:enumeration, which belong to ports only
# (lv2:portProperty has the domain lv2:Port), and gives it a float range.
# A parameter says it is a switch by its range, atom:Bool; its two scale
# points still name the positions "Off" and "On". The framework's wrapper
# takes a boolean patch:Set as it takes a float one.
brassling_mend (dsp.ttl "\trdfs:label \"Trumpet ensemble\" ;\n\trdfs:range atom:Float ;"
                "\trdfs:label \"Trumpet ensemble\" ;\n\trdfs:range atom:Bool ;" "the ensemble switch's range")
brassling_mend (dsp.ttl "\tlv2:maximum 1\t ;\n\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
                "\tlv2:maximum 1\t ;\n" "the ensemble switch's port properties")

# ui:noUserResize is a feature, not extension data; the window still states
# it as an optional feature. opts:interface is extension data, not a feature.
brassling_mend (ui.ttl "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                "\t\topts:interface ,\n\t\tui:resize ;" "noUserResize as extension data")
brassling_mend (ui.ttl "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;"
                "\t\tui:noUserResize ,\n\t\topts:options ;" "the options interface as a feature")

# The generator makes an LV2 preset of each program. The plug-in's one
# program has no name and no settings of its own: hosts would list a blank
# preset that does nothing, beside the factory presets the build adds
# (cmake/AddLv2Presets.cmake). It is left out of the LV2 bundle; the VST3
# keeps its program list as it is.
file (READ "${BUNDLE}/manifest.ttl" manifest)
string (FIND "${manifest}" ":preset1>\n\ta pset:Preset ;" program_preset)

if (NOT program_preset EQUAL -1)
    # From the start of the preset's line to the end of its statement.
    string (SUBSTRING "${manifest}" 0 ${program_preset} before)
    string (FIND "${before}" "\n<" start REVERSE)
    string (SUBSTRING "${manifest}" ${start} -1 rest)
    string (FIND "${rest}" "; ] .\n" length)

    if (start EQUAL -1 OR length EQUAL -1)
        message (FATAL_ERROR "FixLv2Description: manifest.ttl no longer holds the program's preset in the form expected")
    endif ()

    math (EXPR end "${start} + ${length} + 6")
    string (SUBSTRING "${manifest}" 0 ${start} head)
    string (SUBSTRING "${manifest}" ${end} -1 tail)
    file (WRITE "${BUNDLE}/manifest.ttl" "${head}${tail}")
endif ()
