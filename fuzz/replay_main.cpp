// Runs the fuzz target over files and folders of inputs without libFuzzer, so that any
// compiler (and the sanitizer build of the test suite) can replay the corpus and the kept
// regression inputs. In a folder only files named *.raf or without an extension (as libFuzzer
// names its corpus) are inputs; the notes and sources beside them are skipped.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg = argv[i];
    if (!std::filesystem::is_directory(arg)) {
      failures += replay(arg);
      ++inputs;
      continue;
    }
    for (const auto& item : std::filesystem::recursive_directory_iterator(arg)) {
      const auto extension = item.path().extension();
      if (!item.is_regular_file() || !(extension.empty() || extension == ".raf")) continue;
      failures += replay(item.path());
      ++inputs;
    }
  }
  std::fprintf(stderr, "replayed %d inputs\n", inputs);
  return failures == 0 && inputs > 0 ? 0 : 1;
}
