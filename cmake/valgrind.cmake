# TESMOR_VALGRIND=ON: the tests start tesmor with valgrind's memcheck as its launcher
# (TESMOR_LAUNCHER, tests/support/process.hpp), and CTest replays the fuzz corpus under
# memcheck too. Any memcheck error, or a definite or indirect leak, gives exit status 99, which
# fails the test. valgrind reads the static C library's own start-up as errors, so such a build
# links dynamically (TESMOR_STATIC=OFF, as the valgrind preset sets).
find_program(TESMOR_VALGRIND_PROGRAM valgrind REQUIRED)
set(tesmor_valgrind ${TESMOR_VALGRIND_PROGRAM} -q --error-exitcode=99 --leak-check=full
                    --errors-for-leak-kinds=definite,indirect)

# The launched program's reports go to a file of each process in valgrind/ of the build, not
# to its standard error: the tests compare that stream byte for byte, and valgrind does not
# start without one, as the tests of closed standard descriptors start the program.
set(tesmor_valgrind_logs ${PROJECT_BINARY_DIR}/valgrind)
file(MAKE_DIRECTORY ${tesmor_valgrind_logs})
list(JOIN tesmor_valgrind " " tesmor_valgrind_launcher)
string(APPEND tesmor_valgrind_launcher " --log-file=${tesmor_valgrind_logs}/%p.log")
