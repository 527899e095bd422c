# The LV2 module's entry point is the project's own (source/lv2/Lv2Entry.cpp):
# it hands everything to the framework's LV2 wrapper, whose lv2_descriptor is
# renamed frameworkLv2Descriptor, and adds telling the host the parameter
# values. Every wrapper target compiles the framework's LV2 source, the
# others with its code switched off, so the rename touches nothing else.

if (NOT TARGET BrasslingGuitar_LV2)
    return ()
endif ()

get_target_property (brassling_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set_property (SOURCE "${brassling_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS lv2_descriptor=frameworkLv2Descriptor)

target_sources (BrasslingGuitar_LV2 PRIVATE "${PROJECT_SOURCE_DIR}/source/lv2/Lv2Entry.cpp")
set_source_files_properties ("${PROJECT_SOURCE_DIR}/source/lv2/Lv2Entry.cpp" PROPERTIES COMPILE_OPTIONS "${BRASSLING_WARNING_FLAGS}")
