/*
 * Hands the arguments on unconverted, unlike wmain; the status returned ends the process.
 */
#include "front/file_loop.hpp"

int main(int argc, char** argv) { return tesmor::run_command_line(argc, argv); }
