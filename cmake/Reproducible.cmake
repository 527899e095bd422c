# The same sources give the same bytes from any folder and at any time.
#
# In Release builds (the ones that are packaged) the source and build
# folders' paths are written as "." into __FILE__ and any debug information.
# Other builds keep full paths for debuggers and sanitizer reports.
add_compile_options (
    "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")

# The framework keeps the date and time it was compiled (__DATE__, __TIME__).
# A Release build takes them from the release named at the top of the
# package's changelog, through SOURCE_DATE_EPOCH, which the compilers honour:
# the same date in every build of one version, so the test build's binaries
# can be compared with a clean clone's, and no object goes stale when a new
# commit comes.
if (CMAKE_BUILD_TYPE STREQUAL "Release")
    file (STRINGS "${CMAKE_SOURCE_DIR}/packaging/debian/changelog" brassling_release_line
        REGEX "^ -- .*  " LIMIT_COUNT 1)
    string (REGEX REPLACE "^ -- .*  " "" brassling_release_date "${brassling_release_line}")
    execute_process (COMMAND date --utc --date "${brassling_release_date}" +%s
        OUTPUT_VARIABLE BRASSLING_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set_property (GLOBAL PROPERTY RULE_LAUNCH_COMPILE
        "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${BRASSLING_RELEASE_EPOCH}")
endif ()
