# The same sources give the same bytes from any folder: the source and build
# folders' paths are written as "." into debug information and __FILE__, and
# the compiler takes __DATE__ and __TIME__ from SOURCE_DATE_EPOCH when it is
# set (scripts/package.sh sets it to the commit's date).
add_compile_options (
    "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
