// Replays a fuzz target's corpus without libFuzzer: every file named on the command line, or
// found in a folder named there, goes once through the target's entry point. A crash, a
// sanitizer report or a broken invariant (abort) fails the test; so does a corpus that is missing
// or empty, since a replay of nothing would pass without checking anything.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  bool required = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Folders after --optional may be missing (a corpus the demo's build writes).
    if (arg == "--optional") {
      required = false;
      continue;
    }
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else if (fs::is_regular_file(arg, error)) {
      inputs.push_back(arg);
    } else if (required) {
      std::fprintf(stderr, "no such corpus: %s\n", arg.c_str());
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "the corpus is empty\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    // The name goes out first: after a crash the last name printed is the input that caused it.
    std::fprintf(stderr, "%s\n", path.c_str());
    const std::vector<uint8_t> bytes = ReadAll(path);
    // A copy of exactly the input's size, so a read one byte past its end is caught (an empty
    // input still gets a valid pointer, as libFuzzer gives it).
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
