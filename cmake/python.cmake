# Finds what the Python module needs: a Python with NumPy (unless Python3_EXECUTABLE names one,
# the first python3 on the PATH that has it, then the system's: a Python of the user's own ahead
# on the PATH, pyenv's say, may lack the system's packages), its headers and pybind11. Sets
# tesmor_python_missing to what is missing, empty when nothing is.
include_guard(GLOBAL)
if(NOT DEFINED Python3_EXECUTABLE)
  find_program(tesmor_path_python3 NAMES python3 NO_CACHE)
  foreach(candidate IN ITEMS ${tesmor_path_python3} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import numpy" RESULT_VARIABLE numpy_missing
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT numpy_missing)
      set(Python3_EXECUTABLE ${candidate} CACHE FILEPATH "The Python of the module")
      break()
    endif()
  endforeach()
endif()
set(tesmor_python_missing)
find_package(Python3 QUIET COMPONENTS Interpreter Development.Module)
if(NOT Python3_FOUND)
  list(APPEND tesmor_python_missing "Python's headers (python3-dev)")
else()
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy" RESULT_VARIABLE numpy_missing
                  OUTPUT_QUIET ERROR_QUIET)
  if(numpy_missing)
    list(APPEND tesmor_python_missing "NumPy for ${Python3_EXECUTABLE} (python3-numpy)")
  endif()
  # Found after Python, pybind11 takes the same one.
  find_package(pybind11 CONFIG QUIET)
  if(NOT pybind11_FOUND)
    list(APPEND tesmor_python_missing "pybind11 (pybind11-dev)")
  endif()
endif()
