# The project's own code is warning-clean under these; the framework's own
# warnings are not ours to fix, so they go on our files only.
set (BRASSLING_WARNING_FLAGS -Wall -Wextra)

# What the project's own targets link to get them.
add_library (brassling_warnings INTERFACE)
target_compile_options (brassling_warnings INTERFACE ${BRASSLING_WARNING_FLAGS})
