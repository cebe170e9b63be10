// Runs the built tesmor binary as a child process and collects what it leaves behind.
//
// The binary may be built for another platform and started through a launcher (an
// emulator, or a script around one), which the environment of the test program names:
//   TESMOR_BINARY    the binary under test (default: the tesmor of this build)
//   TESMOR_LAUNCHER  the command that runs it, in words separated by spaces, the first one
//                    looked up on PATH; run as LAUNCHER... BINARY ARGS... with an empty
//                    environment, as the binary itself otherwise is (default: none)
//   TESMOR_TARGET    the system the binary is built for: linux (default) or windows
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tesmor::fixtures {

struct run_options {
  std::filesystem::path working_directory = ".";
  // Where standard output goes: captured through a pipe by default, or a path (/dev/full,
  // /dev/null, a file), or a pseudo-terminal, or a pipe whose reader has closed it already.
  enum class stdout_kind { pipe, path, terminal, closed_pipe } stdout_to = stdout_kind::pipe;
  std::filesystem::path stdout_path;
  // Standard error on this path (/dev/full, say) instead of the pipe that err captures.
  std::filesystem::path stderr_path;
  // Standard descriptors (0, 1, 2) that the child starts without, as after 2>&-.
  std::vector<int> closed_descriptors;
  // Standard error on a pseudo-terminal instead of a pipe: run_result::err then holds the text
  // that the terminal shows.
  bool stderr_to_terminal = false;
  // The child starts with SIGPIPE ignored, as some parents leave it, instead of its default
  // action, as a shell leaves it.
  bool ignore_sigpipe = false;
  // Signals that the child starts with ignored, as nohup and a shell's background jobs leave
  // some.
  std::vector<int> ignored_signals;
  // A limit on the child's address space, in bytes (RLIMIT_AS).
  std::optional<unsigned long long> address_space_limit;
  // A limit on the size of a file that the child writes (RLIMIT_FSIZE), and on its stack
  // (RLIMIT_STACK), in bytes.
  std::optional<unsigned long long> file_size_limit;
  std::optional<unsigned long long> stack_limit;
  // A limit on the size of a core file (RLIMIT_CORE), so that a signal whose default action
  // dumps one leaves none in the working folder.
  std::optional<unsigned long long> core_limit;
  // A limit on the descriptors that the child may have open (RLIMIT_NOFILE), its standard
  // three among them.
  std::optional<unsigned long long> descriptor_limit;
  // The stdout path is opened for appending, as ">>" opens it, instead of emptied.
  bool stdout_appends = false;
  // Sends this signal once the child has begun a file in its working folder, while a message
  // waits on a standard error that had room for stderr_room bytes (less than 4096) only: so
  // the signal comes while that file is being written when the file is begun after those
  // bytes and before the next message. What filled standard error is not in run_result::err.
  int signal_while_writing = 0;
  std::size_t stderr_room = 0;
  // Start the child with an empty argument list, not even a program name.
  bool empty_argv = false;
  // The child's argument 0; the binary's path when empty.
  std::string argv0;
  // Give the child an empty text as argument 0 (argv0 is then not used).
  bool empty_argv0 = false;
  // Standard output carries text, not an image: a Windows program's line ends are made "\n",
  // as on standard error.
  bool text_stdout = false;
  // Called in the child in its working folder, its descriptors and limits set, just before the
  // program starts in the same process (so getpid() is the program's number): to give it
  // another standard input, another user, files named after its number.
  std::function<void()> just_before_start;
};

struct run_result {
  int exit_status = -1;  // the exit code, or 128 + signal number when killed
  std::string out;       // standard output, when captured (see text_stdout)
  std::string err;       // standard error, when captured; with Windows line ends made "\n"
};

// The path of the tesmor binary under test.
std::filesystem::path tesmor_binary();

enum class target_system { linux, windows };
target_system target();

// Whether the binary runs through a launcher (TESMOR_LAUNCHER): far slower, and under valgrind
// its threads take turns.
bool launched();

// What some end-to-end tests need of the binary's platform beyond files, pipes and statuses.
enum class facility {
  full_device,          // /dev/full as standard output, on which every write fails
  signals,              // POSIX signals, and limits on file sizes and the stack
  address_space_limit,  // RLIMIT_AS set before the start limits the program itself
  program_name,         // the test chooses the program's argument 0, or gives none at all
  large_memory,         // an address space for a raster of several GiB
  closed_descriptors,   // the program itself starts with standard descriptors closed
  another_user,         // the test starts the program as another user (root only)
  descriptor_limit,     // RLIMIT_NOFILE set before the start counts the program's own alone
};

// Why the binary under test cannot be given f, or nothing when it can. A test that needs f
// skips with this reason.
std::optional<std::string> missing(facility f);

// The arguments as one command line, to name the case of a table that failed.
inline std::string command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += a + " ";
  return line;
}

run_result run_tesmor(const std::vector<std::string>& args, const run_options& options = {});

// Runs tesmor like run_tesmor and adds a test failure for every one of inputs whose bytes
// differ afterwards: no run may touch a file other than its one output.
run_result run_tesmor_keeping(const std::vector<std::filesystem::path>& inputs,
                              const std::vector<std::string>& args,
                              const run_options& options = {});

// The files below dir, by their paths relative to it; the program makes files only, so
// folders are not listed.
std::set<std::string> names_in(const std::filesystem::path& dir);

// A helper program of the tests built for the binary's platform, named name beside the binary
// under test (the Windows build's tesmor_hold_file.exe), started through the launcher in dir
// with args while the test goes on, as a program that the user has open at the same time.
// Its standard input is a pipe that the object closes as it goes, and then waits for the
// helper to end.
class helper_program {
 public:
  helper_program(const std::string& name, const std::vector<std::string>& args,
                 const std::filesystem::path& dir);
  ~helper_program();
  helper_program(const helper_program&) = delete;
  helper_program& operator=(const helper_program&) = delete;
  // The helper's first line on standard output, without its line end; empty when it ended
  // without one. Waits for it.
  std::string first_line();

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// Whether a helper program of that name lies beside the binary under test.
bool helper_program_built(const std::string& name);

// A fresh, empty directory under the test's temporary area, removed with the object.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Returns options that start the program in dir.
inline run_options in_dir(const temp_dir& dir) {
  run_options options;
  options.working_directory = dir.path();
  return options;
}

// Returns the bytes of a file as a text.
std::string text_of(const std::filesystem::path& path);

}  // namespace tesmor::fixtures
