// Helpers for tests that run code on the headless platform: a scratch folder, small file helpers
// and the log records as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace nem::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating the folders on the way.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The platform's log records, parsed (field order kept).
std::vector<nlohmann::ordered_json> LogRecords(const platform::headless::HeadlessPlatform& platform);
// Only the records of one kind ("msgbox", "caption", ...).
std::vector<nlohmann::ordered_json> LogRecords(const platform::headless::HeadlessPlatform& platform,
                                               std::string_view event);

// (time, result) of each time the screen named `screen` ("CMsgMode", ...) left, from the "mode"
// records.
std::vector<std::pair<int64_t, int>> ModeLeaves(const std::vector<nlohmann::ordered_json>& records,
                                                std::string_view screen);

// Options for an in-process game run: the program file inside `game_dir`, an input script (the
// test fails on a bad one), a time limit.
platform::headless::HeadlessOptions GameOptions(const std::string& game_dir,
                                                std::string_view input_script = {},
                                                uint32_t until_ms = 60000);

}  // namespace nem::test
