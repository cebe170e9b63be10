# Configures the project without GoogleTest, as a machine without libgtest-dev would:
#   - with the cache variables of the default preset, whose workflow is the test command, the
#     configure must stop and name the package, so that the command cannot pass without its
#     tests;
#   - with no word about the tests, the program alone must still configure.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P without_googletest.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE_DIR}/CMakePresets.json presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
set(preset_variables "")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(NOT name STREQUAL "default")
    continue()
  endif()
  string(JSON variables GET "${presets}" configurePresets ${i} cacheVariables)
  string(JSON n LENGTH "${variables}")
  math(EXPR n_last "${n} - 1")
  foreach(j RANGE ${n_last})
    string(JSON key MEMBER "${variables}" ${j})
    string(JSON value GET "${variables}" ${key})
    list(APPEND preset_variables -D${key}=${value})
  endforeach()
endforeach()
if(NOT preset_variables)
  message(FATAL_ERROR "no cache variables of the default preset in CMakePresets.json")
endif()

# configure(NAME RESULT OUTPUT ARGS...): a fresh configure without GoogleTest.
function(configure name result output)
  set(binary ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${binary})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${binary} -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures "")
configure(default-preset status out ${preset_variables})
if(status EQUAL 0)
  string(APPEND failures "with the default preset's variables the configure passed:\n${out}\n")
elseif(NOT out MATCHES "libgtest-dev")
  string(APPEND failures "the configure stopped without naming libgtest-dev:\n${out}\n")
endif()

configure(program-alone status out)
if(NOT status EQUAL 0)
  string(APPEND failures "without a word about the tests the configure failed:\n${out}\n")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
