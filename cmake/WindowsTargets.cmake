# Windows additions to the plug-in's targets, once they exist.

# The framework's wrappers compile its graphics code, which reads PNG and
# JPEG through the libraries built for MinGW.
target_link_libraries (BrasslingGuitar PRIVATE brassling_windows_image_libs)

# The module carries the plug-in's identity in its version resource; the
# framework writes the app's itself.
brassling_add_version_resource (BrasslingGuitar_VST3
    ORIGINAL_FILENAME "Brassling Guitar.vst3"
    FILE_TYPE DLL)
