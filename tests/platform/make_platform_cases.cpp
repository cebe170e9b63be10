// Writes the inputs of the cross-platform comparison into a folder, and cases.tsv there:
// one command line a line, its words separated by tabs, for tests/platform/compare.sh to run
// with each platform's binary and with the reference one. A line starts with "stdout", run
// in the input folder itself (its output goes to standard output or nowhere), or "files",
// run in a fresh copy of the inputs it names (the files it writes are compared too). A case
// of several files is also run with -j 3, and twins.tsv pairs the line of that run with the
// line of the first: the two must leave the same bytes.
//
// Every camera in both byte orders at full size through every writer; a sweep of brightness
// values, the extremes included, on small files whose samples span every level; files cut
// at every stage; refused command lines; several files in one run. Files already in the
// folder's corpus/ (the fuzz seed corpus) get cases of their own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raf_builder.hpp"
#include "writer_rows.hpp"

namespace {

using namespace tesmor::fixtures;
namespace fs = std::filesystem;

// 12-bit sensor values, as real files hold: the white level then lies far below 65535.
std::uint16_t twelve_bit(int r, int c) {
  return static_cast<std::uint16_t>(full_range(r, c) & 0x0FFF);
}
std::uint16_t dark(int r, int c) { return static_cast<std::uint16_t>((r + c) % 37); }

class case_list {
 public:
  explicit case_list(const fs::path& dir) : out_(dir / "cases.tsv"), twins_(dir / "twins.tsv") {}
  void add(const char* mode, const std::vector<std::string>& words) {
    out_ << mode;
    for (const std::string& w : words) out_ << '\t' << w;
    out_ << '\n';
    ++count_;
  }
  // A case of several files, and the same with three files at a time.
  void add_several(const char* mode, const std::vector<std::string>& words) {
    add(mode, words);
    std::vector<std::string> parallel = {"-j", "3"};
    parallel.insert(parallel.end(), words.begin(), words.end());
    add(mode, parallel);
    twins_ << count_ - 1 << '\t' << count_ << '\n';
  }
  int count() const { return count_; }

 private:
  std::ofstream out_;
  std::ofstream twins_;
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  case_list cases(dir);
  // Every writer, and writers.tsv beside the cases for the zip check: the extension of its
  // output and the words that choose it, separated by tabs.
  std::ofstream writers_file(dir / "writers.tsv");
  for (const tesmor::writer_option& row : tesmor::writer_options) {
    writers_file << row.extension;
    for (const std::string& word : writer_words(row)) writers_file << '\t' << word;
    writers_file << '\n';
  }

  // Every camera at full size (the S3Pro with 96 rows) in both byte orders.
  std::vector<std::string> full_files;
  for (const camera_shape& shape : camera_shapes()) {
    for (const order o : {order::little, order::big}) {
      const std::string name = camera_file_name(shape, o);
      write_file(dir / name, camera_file(shape, o, twelve_bit, 96).bytes());
      full_files.push_back(name);
      for (const auto& row : tesmor::writer_options)
        cases.add("stdout", with_writer(row, {"-c", name}));
      cases.add("stdout", {"-4", "-b", "0.5", "-c", name});
      cases.add("stdout", {"-2", "-b", "2.5", "-c", name});
      cases.add("stdout", {"-i", name});
    }
  }
  // Written to files rather than to standard output.
  for (const auto& row : tesmor::writer_options) {
    cases.add_several("files", with_writer(row, {"-v", full_files[0], full_files[3]}));
    std::vector<std::string> all = {"-v"};
    all.insert(all.end(), full_files.begin(), full_files.end());
    cases.add_several("files", with_writer(row, all));
  }

  // Brightness on small files whose white levels differ: a 0 and values beyond float's
  // range, tiny ones, and values near the edges of levels.
  const char* brightness[] = {"0",     "0.0",          "1e-45",        "1e-40", "0.001",  "0.3",
                              "0.45",  "0.7",          "0.999",        "1",     "1.0001", "1.5",
                              "2",     "2.5",          "3.14159",      "7.77",  "10",     "100",
                              "65535", "3.4028235e38", "3.4028236e38", "1e38",  "1e39",   "1e400",
                              "5x",    "0x10",         "12.5e"};
  struct small {
    const char* name;
    std::uint16_t (*green)(int, int);
  } smalls[] = {{"full.raf", full_range}, {"sensor.raf", twelve_bit}, {"dark.raf", dark}};
  for (const small& s : smalls) {
    write_file(dir / s.name,
               camera_file(shape_named("FinePix S3Pro"), order::little, s.green, 24).bytes());
    for (const char* b : brightness) {
      for (const auto& row : tesmor::writer_options) {
        cases.add("stdout", with_writer(row, {"-b", b, "-c", s.name}));
      }
    }
  }

  // The 8-bit curve at white levels where x87 arithmetic moves some brightness values to
  // the next level: 2% of the samples at the level, the rest spread below it.
  const char* near_edges[] = {"0.3",    "0.45", "0.7", "0.8",  "0.9", "0.999", "1",
                              "1.0001", "1.1",  "1.2", "1.25", "1.5", "2.5",   "10"};
  for (const int white : {672, 3952, 34128, 57744}) {
    const std::string name = "white-" + std::to_string(white) + ".raf";
    const auto green = [white](int r, int c) {
      if (c % 50 == 0) return static_cast<std::uint16_t>(white);
      return static_cast<std::uint16_t>((static_cast<unsigned>(r * 2176 + c) * 7919u) %
                                        static_cast<unsigned>(white));
    };
    write_file(dir / name,
               camera_file(shape_named("FinePix S3Pro"), order::big, green, 24).bytes());
    for (const char* b : near_edges) cases.add("stdout", {"-b", b, "-c", name});
  }

  // Cut short: in the header, in the directory, at the samples, inside them, one byte short.
  for (const camera_shape& shape : camera_shapes()) {
    const order o = shape.kind == layout::s2pro ? order::big : order::little;
    const std::vector<std::uint8_t> whole = camera_file(shape, o, full_range, 12).bytes();
    const std::size_t data_offset = be32_in(whole, 100);
    const std::size_t sample_bytes = whole.size() - data_offset;
    const std::size_t cuts[] = {0,
                                5,
                                31,
                                102,
                                150,
                                160 + 12 + 5,
                                160 + 12 + 8 + 20,
                                data_offset,
                                data_offset + (sample_bytes / 3 | 1),
                                whole.size() - 1};
    for (const std::size_t cut : cuts) {
      const std::string name =
          "cut-" + camera_file_name(shape, o).substr(0, camera_file_name(shape, o).size() - 4) +
          "-" + std::to_string(cut) + ".raf";
      write_file(dir / name, {whole.begin(), whole.begin() + static_cast<long>(cut)});
      cases.add("stdout", {"-4", "-c", name});
      cases.add("stdout", {"-i", name});
      if (cut >= data_offset) cases.add("stdout", {"-2", "-c", name});
    }
  }

  // Refused command lines and several files in one run.
  write_file(dir / "notes.txt", {'h', 'i', '\n'});
  write_file(dir / "s9000.raf", raf_file::with_camera("FUJIFILM", "FinePix S9000").bytes());
  const std::vector<std::vector<std::string>> lines = {
      {"-x", "full.raf"},
      {"-b"},
      {"-b", ".5", "full.raf"},
      {"-b5", "full.raf"},
      {"-", "full.raf"},
      {"--", "full.raf"},
      {"-v"},
      {"-c", "-i", "-4"},
      {"-v", "-i", "-c", "-b", "3", "full.raf"},
  };
  for (const auto& words : lines) cases.add("stdout", words);
  const std::vector<std::vector<std::string>> several = {
      {"-i", "full.raf", "notes.txt", "s9000.raf", "missing.raf"},
      {"-i", "missing.raf", "full.raf"},
      {"-4", "-c", "full.raf", "notes.txt", "sensor.raf", "s9000.raf", "dark.raf"},
      {"-v", "-3", "-c", "sensor.raf", "full.raf"},
  };
  for (const auto& words : several) cases.add_several("stdout", words);

  // Names beyond ASCII, one of them a letter with a mark beside the same letter without,
  // and inputs that are no file of samples at all: an empty file and a folder.
  const std::vector<std::uint8_t> other =
      camera_file(shape_named("FinePix S3Pro"), order::big, dark, 3).bytes();
  write_file(dir / "a.raf",
             camera_file(shape_named("FinePix S3Pro"), order::big, full_range, 3).bytes());
  for (const char* name :
       {"\u0441\u043d\u0438\u043c\u043e\u043a.raf", "\u5199\u771f.raf", "\u0101.raf"}) {
    write_file(dir / name, other);  // UTF-8 bytes, which Linux takes as they are
    cases.add("stdout", {"-i", name});
    cases.add("stdout", {"-4", "-c", name});
    cases.add_several("files", {"-v", name, "a.raf"});
  }
  write_file(dir / "empty.raf", {});
  fs::create_directories(dir / "folder.raf");
  for (const char* name : {"empty.raf", "folder.raf"}) {
    cases.add("stdout", {"-i", name});
    cases.add("stdout", {"-c", name});
  }
  cases.add_several("files", {"-v", "full.raf", "notes.txt", "sensor.raf"});
  // Two inputs with one output name, the first far larger: the second's output stays.
  write_file(dir / "meet.raf", read_file(dir / full_files[0]));
  write_file(dir / "meet.dng", read_file(dir / "sensor.raf"));
  cases.add_several("files", {"-v", "-4", "meet.raf", "missing.raf", "meet.dng", "sensor.raf"});
  cases.add("files", {"-3", "-b", "1e39", "dark.raf"});

  std::vector<std::string> seeds;
  if (fs::is_directory(dir / "corpus")) {
    for (const auto& item : fs::directory_iterator(dir / "corpus")) {
      seeds.push_back("corpus/" + item.path().filename().string());
    }
  }
  std::sort(seeds.begin(), seeds.end());
  for (const std::string& seed : seeds) {
    cases.add("stdout", {"-i", seed});
    for (const auto& row : tesmor::writer_options)
      cases.add("stdout", with_writer(row, {"-c", seed}));
  }

  std::printf("%d cases in %s\n", cases.count(), (dir / "cases.tsv").string().c_str());
  return 0;
}
