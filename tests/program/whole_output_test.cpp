// An output takes its name only when it is whole: whatever the name led to is replaced, never
// written through, and a write that fails or is interrupted leaves the earlier file of the
// name as it was and nothing else.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

std::uint16_t green(int r, int c) { return static_cast<std::uint16_t>(r * 1000 + c); }

fs::path s3pro_file(const fs::path& path, int rows) {
  write_file(path, camera_file(shape_named("FinePix S3Pro"), order::big, green, rows).bytes());
  return path;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A small file system of the given type (ext4, xfs) in a file, mounted on a folder through a
// loop device for the object's lifetime; mounted() is false, with the reason, where that cannot
// be done.
class scoped_disk {
 public:
  scoped_disk(const temp_dir& dir, const std::string& type)
      : image_(dir / "disk.img"), where_(dir / "mnt") {
    if (geteuid() != 0) {
      reason_ = "only root may mount a file system";
      return;
    }
    fs::create_directories(where_);
    write_file(image_, {});
    fs::resize_file(image_, 320 << 20);  // XFS takes no less; the file stays sparse
    if (!run("mkfs." + type + " -q " + (type == "ext4" ? "-F " : "-f ") + image_.string())) {
      reason_ = "mkfs." + type + " could not make the file system";
      return;
    }
    mounted_ = mount_it();
    if (!mounted_) reason_ = "no loop device could mount the file system";
  }
  ~scoped_disk() {
    if (mounted_) run("umount " + where_.string());
  }
  scoped_disk(const scoped_disk&) = delete;
  scoped_disk& operator=(const scoped_disk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const fs::path& path() const { return where_; }

  // Writes everything written so far out to the disk.
  void sync() const {
    const int fd = open(where_.c_str(), O_RDONLY);
    syncfs(fd);
    close(fd);
  }
  // Stops the file system as a power cut would once its journal is on the disk, so that what
  // was written but not yet sent to the disk is lost, and mounts it again. ext4 and XFS share
  // the request.
  bool power_cut() {
    constexpr unsigned long shutdown = _IOR('X', 125, std::uint32_t);
    constexpr std::uint32_t journal_first = 1;
    const int fd = open(where_.c_str(), O_RDONLY);
    const bool cut = fd >= 0 && ioctl(fd, shutdown, &journal_first) == 0;
    if (fd >= 0) close(fd);
    mounted_ = !run("umount " + where_.string());
    if (!mounted_) mounted_ = mount_it();
    return cut && mounted_;
  }

 private:
  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  bool mount_it() const { return run("mount -o loop " + image_.string() + " " + where_.string()); }

  fs::path image_;
  fs::path where_;
  bool mounted_ = false;
  std::string reason_;
};

// The output name is replaced by a file of its own whatever had the name, so that nothing
// it led to is written.
TEST(WholeOutputTest, OutputNameIsReplacedNeverWrittenThrough) {
  const std::vector<std::uint8_t> notes = bytes_of("my notes\n");
  struct Case {
    const char* name;
    std::function<void(const temp_dir&)> make;   // what has the name a.pgm before the run
    std::function<void(const temp_dir&)> check;  // that what it led to is unchanged
    bool windows;                                // wine can make it too
  };
  const Case cases[] = {
      {"a link to a file outside the run",
       [&](const temp_dir& d) {
         write_file(d / "notes.txt", notes);
         fs::create_symlink("notes.txt", d / "a.pgm");
       },
       [&](const temp_dir& d) { EXPECT_EQ(read_file(d / "notes.txt"), notes); }, false},
      {"a dangling link", [](const temp_dir& d) { fs::create_symlink("nowhere.txt", d / "a.pgm"); },
       [](const temp_dir& d) { EXPECT_FALSE(fs::exists(d / "nowhere.txt")); }, false},
      {"a link to a folder",
       [](const temp_dir& d) {
         fs::create_directory(d / "folder");
         fs::create_directory_symlink("folder", d / "a.pgm");
       },
       [](const temp_dir& d) { EXPECT_TRUE(fs::is_empty(d / "folder")); }, false},
      {"a FIFO", [](const temp_dir& d) { mkfifo((d / "a.pgm").c_str(), 0644); }, nullptr, false},
      {"a file with another hard link",
       [&](const temp_dir& d) {
         write_file(d / "other.pgm", notes);
         fs::create_hard_link(d / "other.pgm", d / "a.pgm");
       },
       [&](const temp_dir& d) { EXPECT_EQ(read_file(d / "other.pgm"), notes); }, true},
      {"a file", [&](const temp_dir& d) { write_file(d / "a.pgm", notes); }, nullptr, true},
      {"nothing", nullptr, nullptr, true},
  };
  const temp_dir expected_dir;
  s3pro_file(expected_dir / "a.raf", 2);
  ASSERT_EQ(run_tesmor({"a.raf"}, in_dir(expected_dir)).exit_status, 0);
  const std::vector<std::uint8_t> image = read_file(expected_dir / "a.pgm");
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.windows && target() == target_system::windows) continue;
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf", 2);
    if (c.make) c.make(dir);
    std::set<std::string> names = names_in(dir.path());
    names.insert("a.pgm");
    const run_result r = run_tesmor_keeping({input}, {"a.raf"}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "a.pgm")));
    EXPECT_EQ(read_file(dir / "a.pgm"), image);
    if (target() != target_system::windows) {
      // The mode of a plain create: 0666 less the umask.
      EXPECT_EQ(fs::status(dir / "a.pgm").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read);
    }
    if (c.check) c.check(dir);
    EXPECT_EQ(names_in(dir.path()), names) << "a temporary file was left behind";
  }
  umask(mask);
}

// A regular file that had the name hands what the user set on it to the file that replaces it:
// its permission bits whatever the umask, and its owner and group where the run may give them
// (they stay the run's otherwise); a set-ID bit stays only with the owner or group it was set
// for. A link, even to a private file, and a new name get the mode of a plain create.
TEST(WholeOutputTest, ReplacedFileKeepsWhatTheUserSetOnIt) {
  if (target() == target_system::windows) GTEST_SKIP() << "Windows files have no such modes";
  constexpr uid_t other_user = 4321;
  constexpr gid_t other_group = 8765;
  constexpr uid_t nobody = 65534;
  const auto earlier = [](mode_t mode, uid_t owner, gid_t group) {
    return [=](const temp_dir& d) {
      write_file(d / "a.pgm", bytes_of("earlier\n"));
      ASSERT_EQ(chown((d / "a.pgm").c_str(), owner, group), 0);
      ASSERT_EQ(chmod((d / "a.pgm").c_str(), mode), 0);
    };
  };
  // The run as nobody, in the groups given only: a user who may not give a file away.
  const auto as_nobody = [](const std::vector<gid_t>& groups) {
    return [groups] {
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(nobody) != 0 ||
          setuid(nobody) != 0) {
        _exit(126);
      }
    };
  };
  const uid_t me = geteuid();
  const gid_t my_group = getegid();
  enum class needs { nothing, root, another_user };  // root gives files away
  struct Case {
    const char* name;
    needs need;
    std::function<void(const temp_dir&)> make;
    std::function<void()> before_start;
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  const Case cases[] = {
      {"a private file", needs::nothing, earlier(0600, me, my_group), nullptr, 0600, me, my_group},
      {"a shared file under a tight umask", needs::nothing, earlier(0664, me, my_group),
       [] { umask(077); }, 0664, me, my_group},
      {"a file only others may read", needs::nothing, earlier(0604, me, my_group), nullptr, 0604,
       me, my_group},
      {"a link to a private file", needs::nothing,
       [](const temp_dir& d) {
         write_file(d / "notes.txt", bytes_of("notes\n"));
         chmod((d / "notes.txt").c_str(), 0600);
         fs::create_symlink("notes.txt", d / "a.pgm");
       },
       nullptr, 0644, me, my_group},
      {"a new name", needs::nothing, nullptr, nullptr, 0644, me, my_group},
      {"another user's file", needs::root, earlier(0640, other_user, other_group), nullptr, 0640,
       other_user, other_group},
      {"set-ID bits with their owner and group", needs::root,
       earlier(06750, other_user, other_group), nullptr, 06750, other_user, other_group},
      {"another's file, by a user who may give it neither owner nor group", needs::another_user,
       earlier(06666, other_user, other_group), as_nobody({}), 0666, nobody, nobody},
      {"another's file, by a user of its group", needs::another_user,
       earlier(06666, other_user, other_group), as_nobody({other_group}), 02666, nobody,
       other_group},
  };
  const temp_dir expected_dir;
  s3pro_file(expected_dir / "a.raf", 2);
  ASSERT_EQ(run_tesmor({"a.raf"}, in_dir(expected_dir)).exit_status, 0);
  const std::vector<std::uint8_t> image = read_file(expected_dir / "a.pgm");
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.need == needs::root && me != 0) continue;
    if (c.need == needs::another_user && missing(facility::another_user)) continue;
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf", 2);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // for the run as another user
    if (c.make) c.make(dir);
    run_options options = in_dir(dir);
    options.just_before_start = c.before_start;
    const run_result r = run_tesmor_keeping({input}, {"a.raf"}, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir / "a.pgm"), image);
    struct stat info {};
    ASSERT_EQ(lstat((dir / "a.pgm").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    const auto octal = [](mode_t mode) {
      std::ostringstream text;
      text << std::oct << mode;
      return text.str();
    };
    EXPECT_EQ(octal(info.st_mode & 07777), octal(c.mode));
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
  }
  umask(mask);
}

// A run whose every temporary name in the output's folder is taken (leftovers of a process
// that had its number) says so, not that the output exists, and goes on with the next file.
TEST(WholeOutputTest, EveryTemporaryNameTakenIsSaidSo) {
  if (target() == target_system::windows)
    GTEST_SKIP() << "wine gives the program a number of its own";
  struct Case {
    std::vector<std::string> args;
    std::string folder;  // of the outputs, in the run's folder
    std::string err;
  };
  const Case cases[] = {
      {{"a.raf", "b.raf"},
       ".",
       "a.pgm: no temporary file could be made in .: every name tried is taken.\n"},
      {{"-o", "out", "a.raf", "b.raf"},
       "out",
       "out/a.pgm: no temporary file could be made in out/: every name tried is taken.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path a = s3pro_file(dir / "a.raf", 2);
    const fs::path b = s3pro_file(dir / "b.raf", 2);
    fs::create_directories(dir / c.folder);
    run_options options = in_dir(dir);
    const std::string folder = c.folder;
    // The first output of a run tries the hundred names that carry the program's number and
    // 0 to 99; the next file's names follow them.
    options.just_before_start = [folder] {
      const std::string prefix = folder + "/.tesmor-" + std::to_string(getpid()) + "-";
      for (int i = 0; i < 100; ++i) {
        const int fd =
            open((prefix + std::to_string(i) + ".tmp").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) _exit(126);
        close(fd);
      }
    };
    const std::set<std::string> before = names_in(dir.path());
    const run_result r = run_tesmor_keeping({a, b}, c.args, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err);
    const std::set<std::string> after = names_in(dir.path());
    const std::string prefix = c.folder == "." ? "" : c.folder + "/";
    EXPECT_EQ(after.count(prefix + "a.pgm"), 0u);
    EXPECT_EQ(after.count(prefix + "b.pgm"), 1u);
    std::size_t leftovers = 0;
    for (const std::string& name : after) {
      if (name.find(".tesmor-") != std::string::npos) ++leftovers;
    }
    EXPECT_EQ(leftovers, 100u) << "the leftovers are not the run's to remove";
  }
}

// After a power cut the output's name holds the earlier file or the new one, whole, on each
// file system: the new file's data is on the disk before the name changes.
class PowerCutTest : public testing::TestWithParam<const char*> {};

TEST_P(PowerCutTest, LeavesTheEarlierOrTheNewFileWhole) {
  if (target() == target_system::windows) GTEST_SKIP() << "the power cut is one of Linux's";
  temp_dir dir;
  scoped_disk disk(dir, GetParam());
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const std::vector<std::uint8_t> earlier(300000, 'e');
  struct Case {
    const char* writer;
    const char* output;
    bool link;  // the name held a link to a file beside it, not a file
  };
  const Case cases[] = {{"-2", "a.pgm", false},
                        {"-4", "a.pgm", false},
                        {"-3", "a.psd", false},
                        {"-4", "a.pgm", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + (c.link ? " over a link" : " over a file"));
    const temp_dir expected_dir;
    s3pro_file(expected_dir / "a.raf", 100);
    ASSERT_EQ(run_tesmor({c.writer, "a.raf"}, in_dir(expected_dir)).exit_status, 0);
    const std::vector<std::uint8_t> image = read_file(expected_dir / c.output);
    const fs::path folder = disk.path() / (std::string("run") + c.writer + (c.link ? "l" : ""));
    fs::create_directory(folder);
    s3pro_file(folder / "a.raf", 100);
    if (c.link) {
      write_file(folder / "notes.txt", earlier);
      fs::create_symlink("notes.txt", folder / c.output);
    } else {
      write_file(folder / c.output, earlier);
    }
    disk.sync();
    run_options options;
    options.working_directory = folder;
    ASSERT_EQ(run_tesmor({c.writer, "a.raf"}, options).exit_status, 0);
    ASSERT_TRUE(disk.power_cut());
    const bool link_kept = fs::is_symlink(folder / c.output);
    const std::vector<std::uint8_t> after = read_file(folder / c.output);
    EXPECT_TRUE((link_kept == c.link && after == earlier) || (!link_kept && after == image))
        << after.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, PowerCutTest, testing::Values("ext4", "xfs"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

// A write past the file-size limit fails its file with the system's reason and the run goes
// on; the earlier file of the name stays as it was.
TEST(WholeOutputTest, FileSizeLimitFailsTheFileAndKeepsTheEarlierOutput) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  temp_dir dir;
  const fs::path big = s3pro_file(dir / "big.raf", 20);
  const fs::path small = s3pro_file(dir / "small.raf", 2);
  const std::vector<std::uint8_t> earlier = bytes_of("earlier\n");
  write_file(dir / "big.pgm", earlier);
  run_options options = in_dir(dir);
  options.file_size_limit = 64 * 1024;  // the 16-bit image of 20 rows is 87 KiB
  const run_result r = run_tesmor_keeping({big, small}, {"-4", "big.raf", "small.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "big.pgm: File too large\n");
  EXPECT_EQ(read_file(dir / "big.pgm"), earlier);
  EXPECT_EQ(fs::file_size(dir / "small.pgm"), 16u + 2u * 2u * 2176u);
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"big.pgm", "big.raf", "small.pgm", "small.raf"}));
}

// A signal that ends the run while an output is being written removes that file, leaves the
// earlier one of the name as it was, and ends the run by the signal: every signal from outside
// whose default action ends the process, those that dump a core file too.
TEST(WholeOutputTest, SignalWhileWritingLeavesTheEarlierOutputAndEndsTheRun) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR}) {
    SCOPED_TRACE(strsignal(signal_number));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf", 2);
    const fs::path next = s3pro_file(dir / "b.raf", 2);
    const std::vector<std::uint8_t> earlier = bytes_of("earlier\n");
    write_file(dir / "a.pgm", earlier);
    run_options options = in_dir(dir);
    options.signal_while_writing = signal_number;
    options.core_limit = 0;
    // The first message goes through; the next, "Writing data to a.pgm...", waits.
    options.stderr_room =
        std::string("Loading FUJIFILM FinePix S3Pro image from a.raf...\n").size();
    const run_result r = run_tesmor_keeping({input, next}, {"-v", "a.raf", "b.raf"}, options);
    EXPECT_EQ(r.exit_status, 128 + signal_number);
    EXPECT_EQ(read_file(dir / "a.pgm"), earlier);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.pgm", "a.raf", "b.raf"}));
  }
}

// A signal that the parent had the run ignore (nohup's hang-up, the interrupt of a shell's
// background job) stays ignored: the run goes on to write what a run without it writes.
TEST(WholeOutputTest, SignalThatTheParentIgnoresLeavesTheRunAsItWas) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  const auto make = [](const temp_dir& dir) {
    s3pro_file(dir / "a.raf", 2);
    s3pro_file(dir / "b.raf", 3);
    write_file(dir / "a.pgm", bytes_of("earlier\n"));
  };
  const std::vector<std::string> args = {"-v", "a.raf", "b.raf"};
  temp_dir plain_dir;
  make(plain_dir);
  const run_result plain = run_tesmor(args, in_dir(plain_dir));
  ASSERT_EQ(plain.exit_status, 0);
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal_number));
    temp_dir dir;
    make(dir);
    run_options options = in_dir(dir);
    options.ignored_signals = {signal_number};
    options.signal_while_writing = signal_number;
    options.stderr_room =
        std::string("Loading FUJIFILM FinePix S3Pro image from a.raf...\n").size();
    const run_result r = run_tesmor(args, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(names_in(dir.path()), names_in(plain_dir.path()));
    for (const char* output : {"a.pgm", "b.pgm"}) {
      EXPECT_EQ(read_file(dir / output), read_file(plain_dir / output)) << output;
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
