# The framework's settings that every build of it in this project shares: the
# plug-in's own and the VST3 hosting library's. Nothing that needs the network
# or a browser, no splash screen, no usage reports, and none of the audio
# formats Debian's framework package has no code for.
add_library (brassling_framework_options INTERFACE)

target_compile_definitions (brassling_framework_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCER_ENABLE_GPL_MODE=1
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_LADSPA=0)

# JUCE 8 has no splash screen and says so in a message wherever the flag is set.
if (JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions (brassling_framework_options INTERFACE JUCE_DISPLAY_SPLASH_SCREEN=0)
endif ()

target_link_libraries (brassling_framework_options INTERFACE juce::juce_recommended_config_flags)

# Two flags let clang 20 and later (the RealtimeSanitizer build) compile the
# framework (JUCE 7.0.5), which predates them:
#   -fdelayed-template-parsing   checks a template's body only where it is
#       instantiated; these compilers reject, at its definition, a template
#       constructor of AudioPluginInstance that nothing instantiates.
#   -Wno-deprecated-literal-operator   juce_Grid.h declares its _px and _fr
#       literal operators with a space after "", which these compilers warn
#       about in every file that includes the framework.
if (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 20)
    add_compile_options ($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing> $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-literal-operator>)
endif ()
