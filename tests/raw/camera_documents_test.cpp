// The users' documents state the camera table's facts: the README's, the Windows zip's
// README's and the manual page's tables of cameras, and the number of cameras that they and
// the Debian package's description name, agree with cameras[].
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "raw/cameras.hpp"

namespace tesmor {
namespace {

std::string source_text(const std::string& path) {
  std::ifstream in(std::string(TESMOR_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Returns the image size that the documents give for the row: width x height, or for a height
// that follows from the file, the bytes of raw data over the bytes of a raw row.
std::string size_of(const camera& row) {
  const std::string height = row.set_height != 0
                                 ? std::to_string(row.set_height / 2)
                                 : "(raw data bytes / " + std::to_string(s3pro_raw_row_bytes) + ")";
  return std::to_string(row.width) + " x " + height;
}

std::map<std::string, std::string> table_sizes() {
  std::map<std::string, std::string> sizes;
  for (const camera& row : cameras) sizes[row.model] = size_of(row);
  return sizes;
}

// Returns the number of cameras in words, as the documents write it.
std::string count_in_words() {
  const char* words[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                         "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  const std::size_t count = std::size(cameras);
  return count < std::size(words) ? words[count] : std::to_string(count);
}

TEST(CameraDocumentsTest, ReadmeTableIsTheCameraTable) {
  const std::vector<std::string> lines = lines_of(source_text("README.md"));
  std::map<std::string, std::string> sizes;
  bool in_section = false;
  for (const std::string& line : lines) {
    if (line.rfind("## ", 0) == 0) in_section = line == "## Supported cameras";
    if (!in_section || line.rfind("| ", 0) != 0) continue;
    const auto bar = line.find('|', 1);
    const std::string models = trimmed(line.substr(1, bar - 1));
    const std::string size = trimmed(line.substr(bar + 1, line.rfind('|') - bar - 1));
    if (models.rfind("Model text", 0) == 0) continue;  // the heading row
    std::istringstream names(models);
    for (std::string model; std::getline(names, model, ',');) sizes[trimmed(model)] = size;
  }
  EXPECT_EQ(sizes, table_sizes());
}

TEST(CameraDocumentsTest, ManualPageTableIsTheCameraTable) {
  const std::vector<std::string> lines = lines_of(source_text("man/tesmor.1"));
  std::map<std::string, std::string> sizes;
  bool in_section = false, in_table = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH SUPPORTED CAMERAS";
    if (!in_section) continue;
    if (line == ".TS") in_table = true;
    if (line == ".TE") in_table = false;
    const auto tab = line.find('\t');
    if (!in_table || tab == std::string::npos || line.rfind("Model text", 0) == 0) continue;
    sizes[line.substr(0, tab)] = line.substr(tab + 1);
  }
  EXPECT_EQ(sizes, table_sizes());
}

// The README of the Windows zip is plain text: a row is a model, two blanks or more, its size.
TEST(CameraDocumentsTest, WindowsReadmeTableIsTheCameraTable) {
  const std::vector<std::string> lines = lines_of(source_text("packaging/windows/README.txt"));
  std::map<std::string, std::string> sizes;
  bool in_section = false;
  for (const std::string& line : lines) {
    if (line == "Supported cameras") in_section = true;
    if (line.rfind("The model text", 0) == 0) in_section = false;
    if (!in_section || line.rfind("  ", 0) != 0 || trimmed(line).rfind("Model text", 0) == 0) {
      continue;
    }
    const std::string row = trimmed(line);
    const auto gap = row.find("  ");
    ASSERT_NE(gap, std::string::npos) << row;
    sizes[row.substr(0, gap)] = trimmed(row.substr(gap));
  }
  EXPECT_EQ(sizes, table_sizes());
}

TEST(CameraDocumentsTest, DocumentsCountTheCamerasOfTheTable) {
  const std::string cameras_named = count_in_words() + " FUJIFILM FinePix cameras";
  for (const char* path : {"README.md", "man/tesmor.1", "cmake/install.cmake",
                           "packaging/debian/changelog", "packaging/windows/README.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(source_text(path).find(cameras_named), std::string::npos) << cameras_named;
  }
}

}  // namespace
}  // namespace tesmor
