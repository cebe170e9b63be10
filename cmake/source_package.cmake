# Read by cpack before it makes any package (CPACK_PROJECT_CONFIG_FILE); it acts on the
# source tarball alone. In a git checkout the tarball holds what git tracks, as it stands in
# the working tree: those files are copied into a folder of their own, which is packed in
# place of the source tree, so that nothing that a build or a run left in the checkout goes
# in (the quick start's data/demo.tif, build folders, node_modules). Outside a checkout (an
# unpacked tarball, say) the source tree is packed less CPACK_SOURCE_IGNORE_FILES.
if(NOT CPACK_INSTALLED_DIRECTORIES OR CPACK_INSTALL_CMAKE_PROJECTS)
  return()  # a package of the installed program
endif()
list(GET CPACK_INSTALLED_DIRECTORIES 0 tesmor_source)
execute_process(
  COMMAND git -c core.quotePath=false ls-files
  WORKING_DIRECTORY ${tesmor_source}
  RESULT_VARIABLE tesmor_git_status
  OUTPUT_VARIABLE tesmor_tracked
  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT tesmor_git_status EQUAL 0 OR tesmor_tracked STREQUAL "")
  return()
endif()

get_filename_component(tesmor_build ${CPACK_SOURCE_OUTPUT_CONFIG_FILE} DIRECTORY)
set(tesmor_tree ${tesmor_build}/source-package-files)
file(REMOVE_RECURSE ${tesmor_tree})
string(REPLACE "\n" ";" tesmor_tracked "${tesmor_tracked}")
foreach(tesmor_file IN LISTS tesmor_tracked)
  # A tracked file deleted in the working tree is not there to pack.
  if(EXISTS ${tesmor_source}/${tesmor_file} AND NOT IS_DIRECTORY ${tesmor_source}/${tesmor_file})
    get_filename_component(tesmor_dir ${tesmor_file} DIRECTORY)
    file(COPY ${tesmor_source}/${tesmor_file} DESTINATION ${tesmor_tree}/${tesmor_dir})
  endif()
endforeach()
set(CPACK_INSTALLED_DIRECTORIES ${tesmor_tree} /)
# The ignore patterns would match the copy's own path, which lies in a build folder.
unset(CPACK_IGNORE_FILES)
