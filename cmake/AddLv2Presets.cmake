# Run as a script (cmake -P) after the LV2 bundle is written: copies the
# factory presets' description into it and lists them in its manifest.
# Running it again changes nothing.
#
#   cmake -DBUNDLE=<the .lv2 folder> -DPRESETS=<the folder of presets.ttl> -P AddLv2Presets.cmake

if (NOT IS_DIRECTORY "${BUNDLE}" OR NOT EXISTS "${PRESETS}/presets.ttl")
    message (FATAL_ERROR "AddLv2Presets: needs the LV2 bundle (${BUNDLE}) and presets.ttl in '${PRESETS}'")
endif ()

file (COPY_FILE "${PRESETS}/presets.ttl" "${BUNDLE}/presets.ttl" ONLY_IF_DIFFERENT)

file (READ "${BUNDLE}/manifest.ttl" manifest)
file (READ "${PRESETS}/manifest-presets.ttl" entries)
string (FIND "${manifest}" "${entries}" listed)

if (listed EQUAL -1)
    file (APPEND "${BUNDLE}/manifest.ttl" "${entries}")
endif ()
