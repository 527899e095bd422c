# After the framework writes the LV2 bundle's description, the project's own
# step mends it (cmake/FixLv2Description.cmake says what and why). Added after
# juce_add_plugin, so it runs after the framework's own post-build step.

if (TARGET BrasslingGuitar_LV2)
    add_custom_command (TARGET BrasslingGuitar_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
            "-DBUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:BrasslingGuitar_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
            -P "${CMAKE_CURRENT_LIST_DIR}/FixLv2Description.cmake"
        VERBATIM)
endif ()
