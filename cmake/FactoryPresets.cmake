# The factory presets, made at build time from their one table
# (source/presets/FactoryPresets.h) and the built VST3 module's own saved
# state:
#
#   presets/vst3/<Preset Name>.vstpreset   one VST3 preset file each
#   presets/lv2/presets.ttl                the same presets for LV2 hosts,
#                                          copied into the LV2 bundle and
#                                          listed in its manifest.ttl
#
# The preset files are the plug-in's state, the same bytes on every
# platform: a Windows build packages the ones a Linux build made. The
# AddressSanitizer, ThreadSanitizer and fuzzer builds make none: their
# instrumented module needs its sanitizer's runtime in the host.

if (WIN32 OR NOT TARGET brassling-make-presets OR BRASSLING_SANITIZE OR BRASSLING_FUZZ)
    return ()
endif ()

set (BRASSLING_PRESETS_DIR "${CMAKE_BINARY_DIR}/presets")
set (brassling_preset_table "${PROJECT_SOURCE_DIR}/source/presets/FactoryPresets.h")

# The file names come from the table's names, read here so that the build
# knows its outputs.
file (STRINGS "${brassling_preset_table}" brassling_preset_rows REGEX "^ *\\{ \"[^\"]+\", \"")
set (brassling_vst3_presets)
foreach (row IN LISTS brassling_preset_rows)
    string (REGEX REPLACE "^ *\\{ \"([^\"]+)\".*" "\\1" name "${row}")
    list (APPEND brassling_vst3_presets "${BRASSLING_PRESETS_DIR}/vst3/${name}.vstpreset")
endforeach ()
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${brassling_preset_table}")

set (brassling_vst3_bundle "$<GENEX_EVAL:${BRASSLING_VST3_PATH}>")

add_custom_command (
    OUTPUT ${brassling_vst3_presets} "${BRASSLING_PRESETS_DIR}/lv2/presets.ttl" "${BRASSLING_PRESETS_DIR}/lv2/manifest-presets.ttl"
    COMMAND brassling-make-presets "${brassling_vst3_bundle}" "${BRASSLING_PRESETS_DIR}/vst3" "${BRASSLING_PRESETS_DIR}/lv2" "${BRASSLING_LV2_URI}"
    # Unchanged files keep their times; the outputs must still be newer than their inputs.
    COMMAND "${CMAKE_COMMAND}" -E touch ${brassling_vst3_presets} "${BRASSLING_PRESETS_DIR}/lv2/presets.ttl" "${BRASSLING_PRESETS_DIR}/lv2/manifest-presets.ttl"
    DEPENDS brassling-make-presets BrasslingGuitar_VST3 "$<TARGET_FILE:BrasslingGuitar_VST3>" "${brassling_preset_table}"
    COMMENT "Making the factory presets"
    VERBATIM)

set (brassling_preset_outputs ${brassling_vst3_presets})
# What the presets install component carries (cmake/InstallLayout.cmake).
set (BRASSLING_VST3_PRESET_FILES ${brassling_vst3_presets})

# The LV2 bundle is written anew whenever its module is linked, so the
# presets go in after that, each time.
if (TARGET BrasslingGuitar_LV2)
    set (brassling_lv2_stamp "${BRASSLING_PRESETS_DIR}/lv2/in-bundle.stamp")
    add_custom_command (
        OUTPUT "${brassling_lv2_stamp}"
        COMMAND "${CMAKE_COMMAND}"
            "-DBUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:BrasslingGuitar_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
            "-DPRESETS=${BRASSLING_PRESETS_DIR}/lv2"
            -P "${CMAKE_CURRENT_LIST_DIR}/AddLv2Presets.cmake"
        COMMAND "${CMAKE_COMMAND}" -E touch "${brassling_lv2_stamp}"
        DEPENDS BrasslingGuitar_LV2 "$<TARGET_FILE:BrasslingGuitar_LV2>"
            "${BRASSLING_PRESETS_DIR}/lv2/presets.ttl" "${BRASSLING_PRESETS_DIR}/lv2/manifest-presets.ttl"
            "${CMAKE_CURRENT_LIST_DIR}/AddLv2Presets.cmake"
        COMMENT "Adding the factory presets to the LV2 bundle"
        VERBATIM)
    list (APPEND brassling_preset_outputs "${brassling_lv2_stamp}")
endif ()

add_custom_target (BrasslingGuitar_Presets ALL DEPENDS ${brassling_preset_outputs})
