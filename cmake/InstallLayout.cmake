# Where every file the product installs goes, once, as install() rules with
# components. Every package and scripts/run.sh stage their files with
# `cmake --install BUILD --prefix PREFIX --component NAME` (DESTDIR for the
# .deb) instead of naming files of their own:
#
#   vst3       the VST3 bundle                  lib/vst3/Brassling Guitar.vst3
#   lv2        the LV2 bundle                   lib/lv2/Brassling Guitar.lv2
#   app        the standalone app               bin/brassling-guitar
#   renderer   the offline renderer             bin/brassling-render
#   presets    the VST3 factory presets         share/vst3/presets/VORQ/Brassling Guitar/
#   manpages   the manual pages                 share/man/man1/
#   desktop    the menu entry and its icons     share/applications/, share/icons/hicolor/
#
# The folders are the ones Linux hosts and desktops look in under a prefix
# (/usr for the .deb, /usr/local for a system-wide install). A Windows build
# lays its files out as the zip holds them, which is also what its installer
# copies from: the VST3 bundle, the app and the renderer side by side in the
# prefix. The factory presets are made by a Linux build, and the Windows
# packages take them from there.
#
# The same folders, and the version, are written for the scripts into
# BUILD/install-layout.sh, so the packages that lay the files out otherwise
# (the archive, the Windows zip and installer) read them instead of repeating
# them.

set (BRASSLING_VST3_PRESETS_SUBFOLDER "VORQ/Brassling Guitar")
if (WIN32)
    set (BRASSLING_INSTALL_VST3_DIR ".")
    set (BRASSLING_INSTALL_BIN_DIR ".")
    set (BRASSLING_INSTALL_PRESETS_DIR "VST3 Presets/${BRASSLING_VST3_PRESETS_SUBFOLDER}")
    set (brassling_app_name "$<TARGET_FILE_NAME:BrasslingGuitar_Standalone>")
else ()
    set (BRASSLING_INSTALL_VST3_DIR "lib/vst3")
    set (BRASSLING_INSTALL_LV2_DIR "lib/lv2")
    set (BRASSLING_INSTALL_BIN_DIR "bin")
    set (BRASSLING_INSTALL_PRESETS_DIR "share/vst3/presets/${BRASSLING_VST3_PRESETS_SUBFOLDER}")
    set (BRASSLING_INSTALL_MAN_DIR "share/man/man1")
    set (BRASSLING_INSTALL_APPLICATIONS_DIR "share/applications")
    set (BRASSLING_INSTALL_ICONS_DIR "share/icons")
    set (brassling_app_name "brassling-guitar")
endif ()

# A bundle is a folder: installed whole, with its programs' modes.
function (brassling_install_bundle target destination component)
    if (TARGET ${target})
        install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION "${destination}" COMPONENT ${component} USE_SOURCE_PERMISSIONS)
    endif ()
endfunction ()

brassling_install_bundle (BrasslingGuitar_VST3 "${BRASSLING_INSTALL_VST3_DIR}" vst3)
brassling_install_bundle (BrasslingGuitar_LV2 "${BRASSLING_INSTALL_LV2_DIR}" lv2)

if (TARGET BrasslingGuitar_Standalone)
    install (PROGRAMS "$<TARGET_FILE:BrasslingGuitar_Standalone>" DESTINATION "${BRASSLING_INSTALL_BIN_DIR}"
        RENAME "${brassling_app_name}" COMPONENT app)
endif ()
if (TARGET brassling-render)
    install (PROGRAMS "$<TARGET_FILE:brassling-render>" DESTINATION "${BRASSLING_INSTALL_BIN_DIR}" COMPONENT renderer)
endif ()

# The manual pages name the version; they are written from the project's.
if (BRASSLING_INSTALL_MAN_DIR)
    foreach (page brassling-guitar.1 brassling-render.1)
        configure_file ("${PROJECT_SOURCE_DIR}/packaging/man/${page}.in" "${CMAKE_BINARY_DIR}/man/${page}" @ONLY)
        install (FILES "${CMAKE_BINARY_DIR}/man/${page}" DESTINATION "${BRASSLING_INSTALL_MAN_DIR}" COMPONENT manpages)
    endforeach ()
endif ()

if (BRASSLING_INSTALL_APPLICATIONS_DIR)
    install (FILES "${PROJECT_SOURCE_DIR}/packaging/linux/brassling-guitar.desktop"
        DESTINATION "${BRASSLING_INSTALL_APPLICATIONS_DIR}" COMPONENT desktop)
endif ()
if (BRASSLING_INSTALL_ICONS_DIR AND TARGET brassling_desktop_icon)
    install (DIRECTORY "${BRASSLING_ICON_DIR}" DESTINATION "${BRASSLING_INSTALL_ICONS_DIR}" COMPONENT desktop)
endif ()

if (TARGET BrasslingGuitar_Presets)
    install (FILES ${BRASSLING_VST3_PRESET_FILES} DESTINATION "${BRASSLING_INSTALL_PRESETS_DIR}" COMPONENT presets)
endif ()

configure_file ("${CMAKE_CURRENT_LIST_DIR}/install-layout.sh.in" "${CMAKE_BINARY_DIR}/install-layout.sh" @ONLY)
