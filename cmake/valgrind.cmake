# TESMOR_VALGRIND=ON: the tests start tesmor through a wrapper that runs it under valgrind's
# memcheck, and CTest replays the fuzz corpus under memcheck too. Any memcheck
# error, or a definite or indirect leak, gives exit status 99, which fails the test.
# valgrind reads the static C library's own start-up as errors, so such a build links
# dynamically (TESMOR_STATIC=OFF, as the valgrind preset sets).
find_program(TESMOR_VALGRIND_PROGRAM valgrind REQUIRED)
set(tesmor_valgrind ${TESMOR_VALGRIND_PROGRAM} -q --error-exitcode=99 --leak-check=full
                    --errors-for-leak-kinds=definite,indirect)

# The tests start their child with an empty environment, so the wrapper names every path.
set(tesmor_valgrind_wrapper ${PROJECT_BINARY_DIR}/valgrind/tesmor)
list(JOIN tesmor_valgrind " " tesmor_valgrind_line)
file(GENERATE OUTPUT ${tesmor_valgrind_wrapper}
     CONTENT "#!/bin/sh\nexec ${tesmor_valgrind_line} \"$<TARGET_FILE:tesmor>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
