/*
 * Gives tests a scratch folder that lives as long as its object, whole-file reads and writes, and
 * views of the headless platform's log. Log lines are parsed into JSON first, then narrowed by
 * event kind or reduced to the times and results of screen exits.
 */
#include "support/headless_test.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace nem::test {

TempDir::TempDir() {
  // mkdtemp replaces the X's inside this string, so afterwards it holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "nem-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With the error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an exception.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<nlohmann::ordered_json> LogRecords(const platform::headless::HeadlessPlatform& platform) {
  std::vector<nlohmann::ordered_json> out;
  for (const std::string& line : platform.records()) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

std::vector<nlohmann::ordered_json> LogRecords(const platform::headless::HeadlessPlatform& platform,
                                               std::string_view event) {
  std::vector<nlohmann::ordered_json> out;
  for (auto& record : LogRecords(platform)) {
    if (record["ev"] == event) out.push_back(std::move(record));
  }
  return out;
}

// The event kind is tested first, so the other fields are looked up only on "mode" records;
// indexing a const JSON object by an absent key is undefined.
std::vector<std::pair<int64_t, int>> ModeLeaves(const std::vector<nlohmann::ordered_json>& records,
                                                std::string_view screen) {
  std::vector<std::pair<int64_t, int>> out;
  for (const auto& r : records)
    if (r["ev"] == "mode" && r["name"] == screen && r["op"] == "leave")
      out.emplace_back(r["t"].get<int64_t>(), r["result"].get<int>());
  return out;
}

platform::headless::HeadlessOptions GameOptions(const std::string& game_dir, std::string_view input_script,
                                                uint32_t until_ms) {
  platform::headless::HeadlessOptions options;
  options.program_path = game_dir + "/nem";
  options.until_ms = until_ms;
  if (!input_script.empty()) {
    auto events = platform::headless::ParseInputScript(input_script);
    // The message is evaluated only on failure, so error() is not called on a parsed script. After
    // a failure the run continues with the default input.
    EXPECT_TRUE(events.has_value()) << events.error();
    if (events) options.input = std::move(*events);
  }
  return options;
}

}  // namespace nem::test
