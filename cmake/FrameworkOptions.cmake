# The framework's settings that every build of it in this project shares: the
# plug-in's own and the VST3 hosting library's. Nothing that needs the network
# or a browser, no splash screen, no usage reports, and none of the audio
# formats Debian's framework package has no code for.
add_library (brassling_framework_options INTERFACE)

target_compile_definitions (brassling_framework_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCER_ENABLE_GPL_MODE=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_LADSPA=0)

target_link_libraries (brassling_framework_options INTERFACE juce::juce_recommended_config_flags)
