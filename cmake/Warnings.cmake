# The project's own code is warning-clean under these; the framework's own
# warnings are not ours to fix, so they go on our files only, and the
# framework's headers are system headers to them (below).
#
#   -Wshadow               a name that hides another (a member, a parameter)
#   -Wnon-virtual-dtor     a polymorphic class deleted through its base
#   -Wold-style-cast       a C cast, which may quietly drop const or reinterpret
#   -Wcast-qual            a cast that drops const or volatile
#   -Woverloaded-virtual   an override that hides the base's other overloads
#   -Wpedantic             an extension where standard C++ is meant
#   -Wzero-as-null-pointer-constant   0 or NULL for a null pointer
#   -Wformat=2             a printf format that is not a literal
#   -Wextra-semi           a stray semicolon
set (BRASSLING_WARNING_FLAGS
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow
    -Wnon-virtual-dtor
    -Wold-style-cast
    -Wcast-qual
    -Woverloaded-virtual
    -Wzero-as-null-pointer-constant
    -Wformat=2
    -Wextra-semi)

# Off by default, so that a compiler newer than the ones the project is
# checked with, finding something new, never breaks a plain build; the test
# builds turn it on.
option (BRASSLING_WARNINGS_AS_ERRORS "Make warnings in the project's own code errors" OFF)
if (BRASSLING_WARNINGS_AS_ERRORS)
    list (APPEND BRASSLING_WARNING_FLAGS -Werror)
endif ()

# What the project's own targets link to get them.
add_library (brassling_warnings INTERFACE)
target_compile_options (brassling_warnings INTERFACE ${BRASSLING_WARNING_FLAGS})

# The framework's module targets (its modules, the VST3 and LV2 SDK headers
# inside them, the system libraries' headers it asks pkg-config for) hand
# their include paths on as system include paths, so a warning inside the
# framework's headers never shows in a file of ours. The framework makes its
# targets while it is found, the pkg-config ones also while the plug-in is
# added; this runs once the top-level file is done.
function (_brassling_framework_headers_are_system_headers)
    get_directory_property (targets DIRECTORY "${CMAKE_SOURCE_DIR}" BUILDSYSTEM_TARGETS)
    list (FILTER targets INCLUDE REGEX "^(juce_|pkgconfig_)")

    foreach (target IN LISTS targets)
        get_target_property (directories ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if (directories)
            set_property (TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${directories})
        endif ()
    endforeach ()
endfunction ()

cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _brassling_framework_headers_are_system_headers)
