# A Windows version resource for a target: what Explorer's Properties → Details
# and a host's plug-in scanner read from the file. The framework gives the app
# one of its own but the VST3 module none.
#
#   brassling_add_version_resource (TARGET ORIGINAL_FILENAME "Name.ext" FILE_TYPE DLL|APP)

set (BRASSLING_VERSION_RC_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/WindowsVersion.rc.in")

function (brassling_add_version_resource target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "ORIGINAL_FILENAME;FILE_TYPE;DESCRIPTION" "")

    set (RC_COMPANY_NAME "VORQ")
    set (RC_PRODUCT_NAME "Brassling Guitar")
    set (RC_FILE_DESCRIPTION "${arg_DESCRIPTION}")
    if (NOT RC_FILE_DESCRIPTION)
        set (RC_FILE_DESCRIPTION "${RC_PRODUCT_NAME}")
    endif ()
    set (RC_ORIGINAL_FILENAME "${arg_ORIGINAL_FILENAME}")
    get_filename_component (RC_INTERNAL_NAME "${arg_ORIGINAL_FILENAME}" NAME_WE)
    set (RC_LEGAL_COPYRIGHT "Copyright (C) VORQ. Free software under the GNU General Public License, version 3.")
    set (RC_VERSION_TEXT "${PROJECT_VERSION}")
    set (RC_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

    if (arg_FILE_TYPE STREQUAL "DLL")
        set (RC_FILE_TYPE "VFT_DLL")
    else ()
        set (RC_FILE_TYPE "VFT_APP")
    endif ()

    set (rc_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file ("${BRASSLING_VERSION_RC_TEMPLATE}" "${rc_file}" @ONLY)
    target_sources (${target} PRIVATE "${rc_file}")
endfunction ()
