# Runs the program on the inputs of make_api_cases as a user would, so that the library's
# tests hold what the library gives against the program's own bytes: every camera file
# through every writer at brightness 1 into outputs/<format>-1/, and the small and the short
# file at two more brightnesses.
#   cmake -DTESMOR=program -DCASES=folder -P api_outputs.cmake
file(STRINGS ${CASES}/cases.txt lines)
set(cameras)
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 name)
  list(APPEND cameras ${name})
endforeach()
set(formats pgm8 psd pgm16 tiff8 tiff16)
set(option_pgm8 -2)
set(option_psd -3)
set(option_pgm16 -4)
set(option_tiff8 -T)
set(option_tiff16 -4 -T)
# Runs the program in the cases folder on the files with the format and brightness.
function(convert format brightness)
  set(out ${CASES}/outputs/${format}-${brightness})
  file(REMOVE_RECURSE ${out})
  file(MAKE_DIRECTORY ${out})
  execute_process(COMMAND ${TESMOR} ${option_${format}} -b ${brightness} -o ${out} ${ARGN}
                  WORKING_DIRECTORY ${CASES} RESULT_VARIABLE status ERROR_VARIABLE err)
  # Only the short file fails, after its image was written.
  if(NOT status EQUAL 0 AND NOT err MATCHES "^short.raf: unexpected end of file.\n$")
    message(FATAL_ERROR "${TESMOR} ${format} -b ${brightness}: status ${status}: ${err}")
  endif()
endfunction()
foreach(format IN LISTS formats)
  convert(${format} 1 ${cameras} small.raf short.raf)
  convert(${format} 0.25 small.raf short.raf)
  convert(${format} 2.5 small.raf short.raf)
endforeach()
