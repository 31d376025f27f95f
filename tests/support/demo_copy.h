// The built demo game copied into a scratch folder of its own and played there by nem-run, so
// that what one run writes into the game folder (saves, settings) never reaches another run or
// the built demo; and the helpers the demo's picture tests share. Header only: the suites that
// use it link the engine (the PNG reader) and know the build folder (NEM_BINARY_DIR).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/image_png.h"
#include "support/headless_test.h"

namespace nem::test {

class DemoCopy {
 public:
  // Whether the demo game has been built.
  bool Available() const { return std::filesystem::exists(built / "nem"); }
  // The whole demo into `game`.
  void CopyAll() const { std::filesystem::copy(built, game, std::filesystem::copy_options::recursive); }
  // Only the named files and folders of the demo (those it has) into `game`.
  void CopyParts(std::initializer_list<const char*> parts) const {
    for (const char* part : parts)
      if (std::filesystem::exists(built / part))
        std::filesystem::copy(built / part, game / part, std::filesystem::copy_options::recursive);
  }
  // Runs nem-run on the copy with `options` (further command-line words) and `env` (assignments
  // put before the command, each followed by a space); fails, naming the command, unless it ends
  // with status 0.
  ::testing::AssertionResult RunGame(const std::string& options, std::string_view env = {}) const {
    const std::string command =
        std::string(env) + (build / "bin/nem-run").string() + " '" + game.string() + "' " + options;
    const int status = std::system((command + " > /dev/null").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
  }

  const std::filesystem::path build = NEM_BINARY_DIR;
  const std::filesystem::path built = build / "demo";
  TempDir scratch;
  const std::filesystem::path folder = std::filesystem::path(scratch.path());
  const std::filesystem::path game = folder / "demo";
};

// A test fixture on a fresh copy of the whole demo; skipped when the demo is not built.
class DemoTest : public ::testing::Test, protected DemoCopy {
 protected:
  void SetUp() override {
    if (!Available()) GTEST_SKIP() << "the demo game is not built";
    CopyAll();
  }
};

// A PNG file decoded; nothing when it is missing or does not decode.
inline std::optional<Bitmap32> ReadPng(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path.string());
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// FNV-1a (64 bits) over the size and the pixels, each pixel as its blue, green, red and alpha
// bytes, in hexadecimal: what the golden lists pin pictures by.
inline std::string PixelHash(const Bitmap32& picture) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&](uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
      h ^= (word >> shift) & 0xFF;
      h *= 0x100000001b3ull;
    }
  };
  add(static_cast<uint32_t>(picture.width));
  add(static_cast<uint32_t>(picture.height));
  for (uint32_t pixel : picture.pixels) add(pixel);
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// A folder of reference pictures and its golden.txt (lines of NAME HASH). With NEM_UPDATE_GOLDEN
// set the list is opened for rewriting instead (the folder made on the way); else it is read.
struct GoldenList {
  explicit GoldenList(std::filesystem::path where) : folder(std::move(where)) {
    std::ifstream in(folder / "golden.txt");
    std::string name, hash;
    while (in >> name >> hash) hashes[name] = hash;
    if (update) {
      std::filesystem::create_directories(folder);
      rewrite.open(folder / "golden.txt");
    }
  }

  const std::filesystem::path folder;
  const bool update = std::getenv("NEM_UPDATE_GOLDEN") != nullptr;
  std::map<std::string, std::string> hashes;
  std::ofstream rewrite;
};

}  // namespace nem::test
