# The LV2 plug-in, "Brassling Guitar.lv2": a module of the project's own on
# LV2's C API (source/lv2/), driving the same processor as every other
# format, and its data files (manifest.ttl, dsp.ttl, ui.ttl, presets.ttl),
# written after each link by brassling-lv2-description from that processor,
# the port list and the factory presets' table. In a cross build the writer
# runs through the build's emulator, so every build writes the same files.
#
# The target keeps the name and the JUCE_PLUGIN_ARTEFACT_FILE property the
# framework's wrapper targets have, which the tests and the packaging read.

set (brassling_lv2_bundle "${CMAKE_BINARY_DIR}/BrasslingGuitar_artefacts/$<CONFIG>/LV2/Brassling Guitar.lv2")
set (brassling_lv2_binary "libBrassling Guitar.so")

# The LV2 headers are Debian's (lv2-dev); the framework's module tree, on the
# shared code's include paths, carries a copy of its own, so Debian's are put
# first through a folder of their own.
find_path (BRASSLING_LV2_INCLUDE_DIR lv2/core/lv2.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set (brassling_lv2_api "${CMAKE_BINARY_DIR}/lv2-api")
file (MAKE_DIRECTORY "${brassling_lv2_api}")
file (CREATE_LINK "${BRASSLING_LV2_INCLUDE_DIR}/lv2" "${brassling_lv2_api}/lv2" SYMBOLIC)

# What the module and the description writer share.
add_library (brassling_lv2_description STATIC source/lv2/Lv2Description.cpp)
target_link_libraries (brassling_lv2_description PUBLIC BrasslingGuitar PRIVATE brassling_warnings)

add_executable (brassling-lv2-description source/lv2/Lv2DescriptionMain.cpp)
target_link_libraries (brassling-lv2-description PRIVATE brassling_lv2_description brassling_warnings)

add_library (BrasslingGuitar_LV2 MODULE
    source/lv2/Lv2Entry.cpp
    source/lv2/Lv2Plugin.cpp
    source/lv2/Lv2SavedState.cpp
    source/lv2/Lv2EditorWindow.cpp
    source/lv2/Lv2MessageLoop.cpp)
target_include_directories (BrasslingGuitar_LV2 SYSTEM BEFORE PRIVATE "${brassling_lv2_api}")
target_compile_definitions (BrasslingGuitar_LV2 PRIVATE "BRASSLING_LV2_URI=\"${BRASSLING_LV2_URI}\"")
target_link_libraries (BrasslingGuitar_LV2 PRIVATE BrasslingGuitar brassling_warnings)
set_target_properties (BrasslingGuitar_LV2 PROPERTIES
    OUTPUT_NAME "Brassling Guitar"
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY "${brassling_lv2_bundle}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    JUCE_PLUGIN_ARTEFACT_FILE "${brassling_lv2_bundle}")
# Everything the module needs is linked into it; only the host's two entry
# points are exported.
target_link_options (BrasslingGuitar_LV2 PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)

add_custom_command (TARGET BrasslingGuitar_LV2 POST_BUILD
    COMMAND brassling-lv2-description "${brassling_lv2_bundle}" "${BRASSLING_LV2_URI}"
        ${BRASSLING_LV2_MINOR_VERSION} ${BRASSLING_LV2_MICRO_VERSION} "${brassling_lv2_binary}"
    COMMENT "Writing the LV2 bundle's data files"
    VERBATIM)
add_dependencies (BrasslingGuitar_LV2 brassling-lv2-description)
