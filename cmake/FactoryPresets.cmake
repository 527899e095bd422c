# The factory presets as VST3 preset files, made at build time from their
# one table (source/presets/FactoryPresets.h) and the built VST3 module's own
# saved state:
#
#   presets/vst3/<Preset Name>.vstpreset   one VST3 preset file each
#
# (The LV2 bundle's presets are port values from the same table, written with
# its data files: cmake/Lv2Plugin.cmake.)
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
    OUTPUT ${brassling_vst3_presets}
    COMMAND brassling-make-presets "${brassling_vst3_bundle}" "${BRASSLING_PRESETS_DIR}/vst3"
    # Unchanged files keep their times; the outputs must still be newer than their inputs.
    COMMAND "${CMAKE_COMMAND}" -E touch ${brassling_vst3_presets}
    DEPENDS brassling-make-presets BrasslingGuitar_VST3 "$<TARGET_FILE:BrasslingGuitar_VST3>" "${brassling_preset_table}"
    COMMENT "Making the factory presets"
    VERBATIM)

# What the presets install component carries (cmake/InstallLayout.cmake).
set (BRASSLING_VST3_PRESET_FILES ${brassling_vst3_presets})

add_custom_target (BrasslingGuitar_Presets ALL DEPENDS ${brassling_vst3_presets})
