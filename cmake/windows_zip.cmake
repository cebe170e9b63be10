# Packs the Windows zip from the files that CPack installed (its External generator runs this
# script), so that every build of one commit gives the same bytes, wherever and whenever it
# runs: one folder named like the zip, its files in the order of their names, each with the
# time of the commit (SOURCE_DATE_EPOCH when it is set, else the commit's time from git) and
# none of the build's own: no directory entries, no extra fields of owner or times (zip -X),
# DOS times in UTC.
if(NOT CPACK_TESMOR_ZIP)
  message(FATAL_ERROR "zip not found (apt-get install zip): it writes the Windows zip")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C ${CPACK_TESMOR_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The zip takes its times from the commit: set SOURCE_DATE_EPOCH "
                      "(seconds since 1970) outside a git checkout")
endif()

set(top ${CPACK_TOPLEVEL_DIRECTORY}/zip)
set(folder ${top}/${CPACK_PACKAGE_FILE_NAME})
file(REMOVE_RECURSE ${top})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${folder})
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${top} ${folder}/*)
list(SORT entries)
foreach(entry IN LISTS entries)
  execute_process(COMMAND touch -d @${epoch} ${entry} WORKING_DIRECTORY ${top}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(REMOVE ${zip})
# zip takes options from ZIP and ZIPOPT in the environment too.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIP --unset=ZIPOPT TZ=UTC0
                        ${CPACK_TESMOR_ZIP} -X -D -9 -q ${zip} ${entries}
                WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
