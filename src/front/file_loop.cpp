#include "front/file_loop.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "front/messages.hpp"
#include "raw/identify.hpp"

namespace tesmor {

void stream_closer::operator()(std::FILE* f) const noexcept {
  if (f == stdin || f == stdout || f == stderr || fileno(f) <= STDERR_FILENO) {
    std::fflush(f);
    return;
  }
  std::fclose(f);
}

void out_of_memory(const decoder_state& st, const void* allocation, const char* place) {
  if (allocation != nullptr) return;
  front_messages::out_of_memory(st, place);
  throw out_of_memory_error{};
}

namespace {

struct file_identity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Releases what a file holds in the shared record, on every way out of the file.
struct file_scope {
  decoder_state& st;
  ~file_scope() {
    st.input_file.reset();
    st.raster.reset();
  }
};

int error_number_or_io(int error_number) { return error_number != 0 ? error_number : EIO; }

// Where the output of this input goes: the input name up to its last '.', anywhere in the
// name, then the extension.
std::string output_name_for(const decoder_state& st, const run_settings& run) {
  std::string name;
  try {
    name.reserve(std::strlen(st.input_name) + 16);
    name = st.input_name;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    name += run.output_extension;
  } catch (const std::bad_alloc&) {
    out_of_memory(st, nullptr, front_messages::in_main);
  }
  return name;
}

// Opening this name for writing would empty the input itself.
bool names_the_input(const std::string& output, const char* input, const file_identity& id) {
  if (output == input) return true;
  struct stat info;
  return stat(output.c_str(), &info) == 0 && info.st_dev == id.device && info.st_ino == id.inode;
}

// Flushes and, for a file, closes the output; a failure on the way is reported.
bool finish_output(stream_ptr& out, const char* name) {
  std::FILE* f = out.get();
  // A write that failed inside the writer left its reason in errno; the flush of a stream
  // already in error may report none of its own.
  const int writer_error = std::ferror(f) ? errno : 0;
  errno = 0;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  int error_number = errno != 0 ? errno : writer_error;
  if (f == stdout) {
    std::clearerr(f);
    out.release();
  } else {
    errno = 0;
    if (std::fclose(out.release()) != 0 && ok) {
      ok = false;
      error_number = errno;
    }
  }
  if (!ok) front_messages::system_error(name, error_number_or_io(error_number));
  return ok;
}

}  // namespace

int process_file(decoder_state& st, const run_settings& run, const char* name) {
  file_scope scope{st};
  st.input_name = name;
  st.samples_missing = false;

  st.input_file.reset(std::fopen(name, "rb"));
  if (!st.input_file) {
    front_messages::system_error(name, errno);
    return 1;
  }
  file_identity input_id;
  struct stat info;
  if (fstat(fileno(st.input_file.get()), &info) == 0) {
    st.file_size = S_ISREG(info.st_mode) ? info.st_size : 0;
    input_id = {info.st_dev, info.st_ino};
  } else {
    st.file_size = 0;
  }

  if (identify_file(st) != 0) return 1;
  if (run.identify_only) {
    front_messages::identified(st);
    return 0;
  }

  // At least one sample, so that an empty raster is not taken for a failed allocation.
  st.raster.reset(static_cast<std::uint16_t*>(
      std::calloc(std::max<std::size_t>(st.sample_count(), 1), sizeof(std::uint16_t))));
  out_of_memory(st, st.raster.get(), front_messages::in_main);
  if (st.verbose) front_messages::loading(st);
  st.loader(st);
  st.input_file.reset();
  int status = 0;
  if (st.samples_missing) {
    front_messages::unexpected_end_of_file(st);
    status = 1;
  }

  stream_ptr out;
  std::string output_name;
  if (run.to_stdout) {
    output_name = "standard output";
    out.reset(stdout);
  } else {
    output_name = output_name_for(st, run);
    if (names_the_input(output_name, name, input_id)) {
      front_messages::refusing_to_overwrite_input(st);
      return 1;
    }
    out.reset(std::fopen(output_name.c_str(), "wb"));
    if (!out) {
      front_messages::system_error(output_name.c_str(), errno);
      return 1;
    }
  }
  if (st.verbose) front_messages::writing(output_name.c_str());
  errno = 0;  // so that a failed write leaves its own reason, not an earlier one
  st.writer(st, out.get());
  if (!finish_output(out, output_name.c_str())) status = 1;
  return status;
}

int run_command_line(int argc, const char* const* argv) {
  decoder_state st;
  run_settings run;
  if (const std::optional<int> refused = read_options(argc, argv, st, run)) return *refused;

  int status = 0;
  for (int i = run.first_file; i < argc; ++i) {
    try {
      status = process_file(st, run, argv[i]);
    } catch (const out_of_memory_error&) {
      status = 1;
    } catch (const std::bad_alloc&) {
      front_messages::out_of_memory(st, front_messages::in_main);
      status = 1;
    }
  }
  return status;
}

}  // namespace tesmor
