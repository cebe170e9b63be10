# What the Windows program carries beyond its code: a version resource (product and file
# version from the project version, the copyright line of the licence), which Explorer shows
# under Properties, and an application manifest (see packaging/windows/tesmor.manifest.in).
enable_language(RC)
# Linked without a time stamp in its header, so that two builds of one commit give the same
# program, and without symbols, as users get it: strip would stamp it with the time of its run.
target_link_options(tesmor PRIVATE -Wl,--no-insert-timestamp -s)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tesmor_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT tesmor_copyright)
  message(FATAL_ERROR "LICENSE has no Copyright line for the version resource")
endif()
set(tesmor_vendor "The Tesmor developers")
set(tesmor_manifest ${PROJECT_BINARY_DIR}/windows/tesmor.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tesmor.manifest.in ${tesmor_manifest} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tesmor.rc.in
               ${PROJECT_BINARY_DIR}/windows/tesmor.rc @ONLY)

# A library of its own, so that the compiler options of the C++ code never reach windres.
add_library(tesmor_resources OBJECT ${PROJECT_BINARY_DIR}/windows/tesmor.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/tesmor.rc PROPERTIES
                            OBJECT_DEPENDS ${tesmor_manifest})
target_sources(tesmor PRIVATE $<TARGET_OBJECTS:tesmor_resources>)
