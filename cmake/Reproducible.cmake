# The same sources give the same bytes from any folder: in Release builds (the
# ones that are packaged) the source and build folders' paths are written as
# "." into debug information and __FILE__. The compiler takes __DATE__ and
# __TIME__ from SOURCE_DATE_EPOCH when it is set (scripts/package.sh sets it
# to the commit's date). Other builds keep full paths for debuggers and
# sanitizer reports.
add_compile_options (
    "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")
