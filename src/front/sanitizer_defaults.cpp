// Linked into tesmor in the sanitizer build only (TESMOR_SANITIZE). The tests start tesmor with an
// empty environment, so ASAN_OPTIONS cannot reach it; and the sanitizers' own exit status, 1, would
// pass for an ordinary failed file. A distinct status makes any report fail the test that ran the
// child.
extern "C" const char* __asan_default_options() { return "exitcode=86:detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=86:print_stacktrace=1"; }
extern "C" const char* __lsan_default_options() { return "exitcode=86"; }
