# A VST3 host of our own, for tests and tools: the framework's VST3 hosting,
# compiled once into a library that the host-level tests and the command-line
# tools share.

add_library (brassling_vst3_host STATIC)

target_link_libraries (brassling_vst3_host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_utils
    PUBLIC
        brassling_framework_options)

# The renderer reads and writes FLAC through the system's library, and the
# framework's graphics code uses the system's PNG and JPEG libraries;
# juce_add_* targets get the latter linked, a plain library not.
# On Windows, cmake/Windows.cmake sets both to the static MinGW builds.
if (NOT WIN32)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (FLAC REQUIRED IMPORTED_TARGET flac)
    set (BRASSLING_IMAGE_LIBS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    set (BRASSLING_FLAC_LIBS PkgConfig::FLAC)
endif ()
target_link_libraries (brassling_vst3_host PUBLIC ${BRASSLING_IMAGE_LIBS} ${BRASSLING_FLAC_LIBS})
target_compile_definitions (brassling_vst3_host PUBLIC JUCE_USE_FLAC=1 JUCE_INCLUDE_FLAC_CODE=0)

# A host with its own modal loops that loads VST3 modules and nothing else.
target_compile_definitions (brassling_vst3_host
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
    INTERFACE
        $<TARGET_PROPERTY:brassling_vst3_host,COMPILE_DEFINITIONS>)

target_include_directories (brassling_vst3_host INTERFACE
    $<TARGET_PROPERTY:brassling_vst3_host,INCLUDE_DIRECTORIES>)

set_target_properties (brassling_vst3_host PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
