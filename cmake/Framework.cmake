# The framework: Debian's JUCE package (juce-modules-source), 7.0.5 on Debian
# 12 and 8.0.6 on Debian 13, both built and tested. The package's version
# file accepts only its own exact version, so the version is not asked of
# find_package but checked here against the range the sources are written
# for: 7.0.5 and any later 7.x or 8.x. Where the two major versions' APIs
# differ, the one file concerned tests JUCE_MAJOR_VERSION.
find_package (JUCE CONFIG)

if (NOT JUCE_FOUND)
    message (FATAL_ERROR "JUCE not found: install Debian's juce-modules-source (scripts/install-packages.sh build), or point JUCE_DIR at a JUCE 7.0.5 to 8.x CMake package")
endif ()

if (JUCE_VERSION VERSION_LESS 7.0.5 OR JUCE_VERSION VERSION_GREATER_EQUAL 9)
    message (FATAL_ERROR "JUCE ${JUCE_VERSION} (${JUCE_DIR}) is outside the versions this project is written for: 7.0.5 or a later 7.x or 8.x (built and tested with 7.0.5 and 8.0.6); older ones lack APIs it uses, and 9 is unknown to it")
endif ()

message (STATUS "JUCE ${JUCE_VERSION} (${JUCE_DIR}): within the supported 7.0.5 to 8.x")
