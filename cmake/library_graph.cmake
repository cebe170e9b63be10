# The direction of the libraries of src/, written where the include check reads it: the
# target_link_libraries calls of the folders' CMakeLists.txt are the one statement of what
# depends on what, and this takes it from them. At the end of the configure, library_graph.txt
# in the build folder holds a line per library: its name, its folder under src/, and every
# library of src/ that it links, directly or through another.
function(tesmor_write_library_graph)
  get_property(libraries GLOBAL PROPERTY tesmor_libraries)
  set(lines "")
  foreach(library IN LISTS libraries)
    set(reached)
    set(pending tesmor_${library})
    while(pending)
      list(POP_FRONT pending target)
      get_target_property(links ${target} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link MATCHES "^tesmor_(.+)$" AND CMAKE_MATCH_1 IN_LIST libraries
           AND NOT CMAKE_MATCH_1 IN_LIST reached)
          list(APPEND reached ${CMAKE_MATCH_1})
          list(APPEND pending ${link})
        endif()
      endforeach()
    endwhile()
    get_target_property(folder tesmor_${library} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${folder})
    list(SORT reached)
    list(JOIN reached " " reached)
    string(APPEND lines "${library} ${folder} ${reached}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/library_graph.txt "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tesmor_write_library_graph)
