#include "front/whole_output.hpp"

#include <atomic>
#include <cerrno>
#include <optional>

#include "front/output_names.hpp"
#include "front/system_io.hpp"
#include "front/temporary_outputs.hpp"

namespace tesmor {

namespace {

// Tells apart the temporary files of one process, whichever thread makes them.
std::atomic<unsigned> temporaries_made{0};

// A new name in the folder of name, hidden where a leading '.' hides it, which says whose it is.
std::string temporary_name_for(const std::string& name) {
  std::string temporary(folder_part_of(name));
  temporary += ".tesmor-";
  temporary += std::to_string(system_io::process_id());
  temporary += '-';
  temporary += std::to_string(temporaries_made.fetch_add(1));
  temporary += ".tmp";
  return temporary;
}

// While a temporary file is made (its name noted, the file created): a signal that ends the
// run is handled on another thread meanwhile, or once the file is made, and its handler waits
// for the making to end before it removes what is noted. So nothing made meanwhile may wait
// for what the interrupted code of another thread holds (memory, the streams' list): the name
// is made before, the stream after.
class temporary_making {
 public:
  temporary_making() noexcept {
    system_io::hold_ending_signals();
    temporary_outputs::begin_making();
  }
  ~temporary_making() {
    temporary_outputs::end_making();
    system_io::release_ending_signals();
  }
  temporary_making(const temporary_making&) = delete;
  temporary_making& operator=(const temporary_making&) = delete;
};

}  // namespace

whole_output::whole_output(const std::string& name, bool noted) : name_(name), noted_(noted) {
  system_io::earlier_file earlier;
  error_ = system_io::replaceable(name.c_str(), earlier);
  if (error_ != 0) return;
  // The name is noted before the file is made, so that no signal finds a file it does not
  // know of, and no file is made once a signal is ending the run. A file that has the name
  // already is a leftover of a process that had this number before, and is passed by.
  constexpr int attempts = 100;
  for (int i = 0; i < attempts; ++i) {
    temporary_ = temporary_name_for(name);
    int fd = -1;
    {
      std::optional<temporary_making> making;
      if (noted_) making.emplace();
      slot_ = noted_ ? temporary_outputs::note(temporary_.c_str()) : -1;
      fd = system_io::create_new(temporary_.c_str(), earlier);
      error_ = fd < 0 ? errno : 0;
      if (fd < 0) {
        temporary_outputs::forget(slot_);
        slot_ = -1;
      }
    }
    if (fd >= 0) {
      stream_ = system_io::stream_of_new(fd, temporary_.c_str());
      if (stream_ != nullptr) return;
      error_ = errno;
      temporary_outputs::forget(slot_);
      slot_ = -1;
      break;
    }
    if (error_ != EEXIST) break;
  }
  temporary_.clear();  // not made here: not this conversion's to remove
}

whole_output::~whole_output() { remove(); }

int whole_output::finish() {
  identity_ = system_io::identity_of(stream_);
  // The data goes to the disk before it takes a name that something has, so that after a
  // crash or a power cut the name holds the earlier file or this one, whole: XFS does not write
  // a file renamed over another out first, nor does ext4 after an exchange of names. A new
  // name has nothing to lose, and its file is written out as any other.
  errno = 0;
  int error = std::fflush(stream_) != 0 ? (errno != 0 ? errno : EIO) : 0;
  if (error == 0 && system_io::name_taken(name_.c_str())) error = system_io::write_out(stream_);
  errno = 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (error == 0 && !closed) error = errno != 0 ? errno : EIO;
  if (error == 0 && !system_io::rename_over(temporary_.c_str(), name_.c_str())) error = errno;
  if (error != 0) {
    remove();
    return error;
  }
  temporary_outputs::forget(slot_);
  slot_ = -1;
  temporary_.clear();
  return 0;
}

void whole_output::remove() noexcept {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) system_io::remove_file(temporary_.c_str());
  temporary_outputs::forget(slot_);  // before the name changes: a handler may be reading it
  slot_ = -1;
  temporary_.clear();
}

}  // namespace tesmor
