// Several files at a time (-j) under limits of the surroundings that one file at a time
// works within: the address space that the stated memory of each file allows, and few
// descriptors. No file fails for the workers' own sake.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long long mib = 1024ull * 1024;

// The name of file i of a run, with this extension.
std::string name_of(int i, const std::string& extension) {
  std::string name = "shot";
  name += std::to_string(i);
  name += extension;
  return name;
}

// Names of count files in dir, all of them links to one file of these bytes.
std::vector<std::string> files_of(const fs::path& dir, const std::vector<std::uint8_t>& bytes,
                                  int count) {
  std::vector<std::string> names = {name_of(0, ".raf")};
  write_file(dir / names[0], bytes);
  for (int i = 1; i < count; ++i) {
    names.push_back(name_of(i, ".raf"));
    fs::create_hard_link(dir / names[0], dir / names.back());
  }
  return names;
}

// Eight workers under a limit of the memory that the documents give each file held at once,
// 2 bytes a pixel and 2 MiB in every format, eight times, plus what the program itself takes,
// its code and libraries, whatever the number of files.
TEST(JobsLimitsTest, WorkersFitTheMemoryOfTheirFiles) {
  if (address_sanitized) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
  if (const auto why = missing(facility::address_space_limit)) GTEST_SKIP() << *why;
  constexpr unsigned long long program = 8 * mib;
  constexpr unsigned long long pixels = 2944ull * 1084;  // an F700's image
  constexpr int workers = 8;
  temp_dir dir;
  std::vector<std::string> files = files_of(
      dir.path(),
      camera_file(shape_named("FinePix F700"), order::little,
                  [](int r, int c) { return static_cast<std::uint16_t>((r * 3 + c) & 0xFFF); })
          .bytes(),
      12);
  constexpr unsigned long long per_file = 2 * pixels + 2 * mib;
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(writer_name(row));
    run_options options = in_dir(dir);
    options.address_space_limit = workers * per_file + program;
    std::vector<std::string> args = writer_words(row);
    args.insert(args.end(), {"-j", std::to_string(workers)});
    args.insert(args.end(), files.begin(), files.end());
    const run_result r = run_tesmor(args, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
      const fs::path output = dir / name_of(i, row.extension);
      EXPECT_TRUE(fs::exists(output)) << output;
      fs::remove(output);
    }
  }
}

// However few descriptors the run may open, as long as one file at a time converts, so does
// every file under -j: workers that could not open their files are not started.
TEST(JobsLimitsTest, WorkersFitTheDescriptorsThereAre) {
  if (const auto why = missing(facility::descriptor_limit)) GTEST_SKIP() << *why;
  temp_dir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(name_of(i, ".raf"));
    s3pro_file(dir / files.back(), green_a, 64);
  }
  // Three of them are the standard ones.
  for (const unsigned long long limit : {4ull, 5ull, 8ull, 12ull}) {
    for (const char* jobs : {"8", "0"}) {
      std::vector<std::string> args = {"-4", "-j", jobs};
      args.insert(args.end(), files.begin(), files.end());
      SCOPED_TRACE("at most " + std::to_string(limit) + " open: " + command_line(args));
      run_options options = in_dir(dir);
      options.descriptor_limit = limit;
      const run_result r = run_tesmor(args, options);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      for (int i = 0; i < 12; ++i) {
        const fs::path output = dir / name_of(i, ".pgm");
        EXPECT_TRUE(fs::exists(output)) << output;
        fs::remove(output);
      }
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
