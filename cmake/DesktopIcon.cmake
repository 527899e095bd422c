# The standalone app's desktop icon: the window's trumpet, drawn at build time
# by the plug-in's own painting code into the sizes of the hicolor theme.
# The PNG files land in ${CMAKE_BINARY_DIR}/icons/hicolor. Only a Linux build
# without sanitizers makes it: the icon is for the Linux desktop, and an
# instrumented program would trip its own leak checks. A Linux cross build
# (64-bit ARM) runs the program through its emulator, as CMake does for a
# command that names one of the build's own programs.

if (BRASSLING_SANITIZE OR BRASSLING_FUZZ OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
    OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR))
    return ()
endif ()

set (BRASSLING_ICON_SIZES 16 32 48 64 128 256)
set (BRASSLING_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")

add_executable (brassling-desktop-icon tools/icon/DesktopIconMain.cpp)
target_link_libraries (brassling-desktop-icon PRIVATE BrasslingGuitar brassling_warnings)

set (brassling_icon_files)
foreach (size IN LISTS BRASSLING_ICON_SIZES)
    list (APPEND brassling_icon_files "${BRASSLING_ICON_DIR}/${size}x${size}/apps/brassling-guitar.png")
endforeach ()

add_custom_command (OUTPUT ${brassling_icon_files}
    COMMAND brassling-desktop-icon "${BRASSLING_ICON_DIR}" ${BRASSLING_ICON_SIZES}
    DEPENDS brassling-desktop-icon
    COMMENT "Drawing the desktop icon"
    VERBATIM)

add_custom_target (brassling_desktop_icon ALL DEPENDS ${brassling_icon_files})
