# Optional sanitizer builds of the whole tree.
#
# BRASSLING_SANITIZE names the sanitizers every target is compiled and linked
# with: the plug-in's shared code, the VST3 module, the hosting library, the
# tests and the tools. Typical values: "address,undefined" or "thread". Empty
# (the default) is the ordinary build.
#
# BRASSLING_FUZZ adds coverage instrumentation for libFuzzer to everything and
# builds the state fuzzer in tests/fuzz. Both need clang.
#
# BRASSLING_RTSAN compiles and links everything with clang's
# RealtimeSanitizer (clang 20 and later) and builds the check of the audio
# path in tests/engine: the plug-in marks that path BRASSLING_NONBLOCKING, and
# any allocation, lock or system call made while it runs stops the program.

set (BRASSLING_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined or thread; empty for none")
option (BRASSLING_FUZZ "Build the libFuzzer state fuzzer (clang only)" OFF)
option (BRASSLING_RTSAN "Build with RealtimeSanitizer and its check of the audio path (clang 20 or later)" OFF)

if (BRASSLING_RTSAN)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
        message (FATAL_ERROR "BRASSLING_RTSAN needs clang 20 or later (found ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION})")
    endif ()
    add_compile_options (-fsanitize=realtime)
    add_link_options (-fsanitize=realtime)
endif ()

set (brassling_sanitizers "${BRASSLING_SANITIZE}")

if (BRASSLING_FUZZ)
    if (brassling_sanitizers)
        string (APPEND brassling_sanitizers ",fuzzer-no-link")
    else ()
        set (brassling_sanitizers "fuzzer-no-link")
    endif ()
endif ()

if (brassling_sanitizers)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "BRASSLING_SANITIZE and BRASSLING_FUZZ need clang (e.g. -DCMAKE_CXX_COMPILER=clang++-22)")
    endif ()

    message (STATUS "Sanitizers: ${brassling_sanitizers}")

    # Any report ends the process, so a test that provokes one fails.
    add_compile_options (-fsanitize=${brassling_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)

    # Framework code whose reports are the framework's own, not ours.
    add_compile_options ("-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/ubsan-ignorelist.txt")
    add_link_options (-fsanitize=${brassling_sanitizers})

    # The framework's assertions and its leak counter are compiled in, even in
    # an optimised build: a failed assertion prints "JUCE Assertion failure in
    # <file>:<line>" and the run script treats that as a failure.
    add_compile_definitions (JUCE_LOG_ASSERTIONS=1 JUCE_CHECK_MEMORY_LEAKS=1)

    # Adjustments to the plug-in's own targets, made once the top-level file
    # has created them:
    #
    # The VST3 module is linked with --no-undefined, but a sanitized shared
    # module takes the sanitizer runtime from the executable that loads it;
    # its link leaves those symbols to the loader.
    #
    # The framework opens the X11 client library at run time and closes it at
    # shutdown, taking along the only references to Xlib's caches; the leak
    # checker then reports those as leaks and fails the app. Linking the
    # standalone app with it (even though the app calls none of it directly)
    # keeps it loaded for the life of the process.
    function (_brassling_adjust_sanitized_plugin_targets)
        if (TARGET BrasslingGuitar_VST3)
            target_link_options (BrasslingGuitar_VST3 PRIVATE "LINKER:-z,undefs")
        endif ()

        if (TARGET BrasslingGuitar_Standalone)
            find_package (X11 REQUIRED)
            target_link_options (BrasslingGuitar_Standalone PRIVATE "LINKER:--no-as-needed")
            target_link_libraries (BrasslingGuitar_Standalone PRIVATE X11::X11)
        endif ()
    endfunction ()

    cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _brassling_adjust_sanitized_plugin_targets)
endif ()

# In the sanitizer builds the parts of the framework that no audio or
# saved-state path runs are compiled without optimisation: instrumented they
# are checked as fully as at -O1, and they compile in a third of the time.
# They are the hosting library's own copy of the framework (the test host's
# side of the VST3 boundary) and, in the plug-in's copy, the window, drawing,
# device and audio file code, which the suites use to open windows, start the
# app and read clips. The plug-in's own code and the framework code it runs
# for audio and state keep the build's optimisation.
if (brassling_sanitizers OR BRASSLING_RTSAN)
    function (_brassling_unoptimised_framework_parts)
        if (TARGET brassling_vst3_host)
            target_compile_options (brassling_vst3_host PRIVATE -O0)
        endif ()

        get_target_property (modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
        set (unoptimised_sources)
        foreach (module juce_gui_basics juce_gui_extra juce_graphics juce_audio_devices juce_audio_formats juce_audio_utils)
            list (APPEND unoptimised_sources "${modules}/${module}/${module}.cpp")
        endforeach ()
        set_source_files_properties (${unoptimised_sources} DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTIES COMPILE_OPTIONS "-O0")
    endfunction ()

    cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _brassling_unoptimised_framework_parts)
endif ()
