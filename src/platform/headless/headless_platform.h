// The platform of tests and of nem-run: no window. A virtual clock that starts at 0 and moves only
// while the program sleeps; the program's threads run one at a time on it (VirtualThreads), so a
// run is deterministic. Input comes from a timed script, message boxes are answered from a list,
// the presented picture is kept in memory, and what the program says is written to a JSON Lines
// log. Files are the real POSIX files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/platform.h"

namespace nem::platform::headless {

struct Shot {
  uint32_t time = 0;
  std::string path;
};

struct HeadlessOptions {
  std::string program_path = "/nonexistent/nem";  // the game directory is its folder
  std::vector<InputEvent> input;
  // Answers of two-button boxes in order ("ok", "cancel", "yes", "no"); ok / yes when used up.
  std::vector<std::string> answers;
  DesktopInfo desktop;
  // From this virtual time on PeekMessage hands out kQuit on every call.
  std::optional<uint32_t> until_ms;
  // Called when the main thread sleeps more than `overrun_grace_ms` past `until_ms` (a loop that
  // ignores kQuit); nem-run ends the process there. Null: nothing happens.
  std::function<void()> on_overrun;
  uint32_t overrun_grace_ms = 2000;
  // Called once when the program has shown `box_flood_limit` message boxes without the clock
  // moving (a script looping on an error, each box answered at once): nem-run ends the run
  // there. Null: nothing happens.
  std::function<void()> on_box_flood;
  uint32_t box_flood_limit = 10000;
  std::vector<Shot> shots;
  // Log destination: a file path, "-" for standard output, empty for memory only. The records
  // are also kept in memory unless `keep_records` is off; then they are only counted (a fuzzer
  // runs millions of inputs on one platform).
  std::string log_path;
  // The mixed sound: written to this WAV file when not empty, kept in memory when keep_audio.
  std::string audio_path;
  bool keep_audio = false;
  bool keep_records = true;
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  Clock& clock() override;
  Threads& threads() override;
  Files& files() override;
  Display& display() override;
  Input& input() override;
  Dialogs& dialogs() override;
  EventLog& log() override;
  Audio& audio() override;
  // Once the clock has reached until_ms: kQuit, on every call.
  bool PeekMessage(Message& out) override;
  void PostMessage(Message message) override;
  std::string ProgramPath() override;
  bool AcquireInstanceLock(std::string_view name) override;  // always true
  void ReleaseInstanceLock() override;
  // Records {"ev":"open","target":...} instead of starting a program.
  bool OpenExternal(std::string_view target) override;

  // ---- for tests and the runner ----
  uint64_t now() const;
  // The log records written so far, one JSON object a line (without the line break).
  std::vector<std::string> records() const;
  // The number of records written so far, also when they are not kept.
  size_t record_count() const;
  // The number of message boxes shown so far.
  size_t box_count() const;
  // The 1280 x 720 picture presented last (BGRA, one uint32 a pixel).
  std::vector<uint32_t> picture() const;
  // Problems met while writing outputs (a shot that could not be written ...).
  std::vector<std::string> failures() const;
  // Shots not yet written (their time was not reached).
  std::vector<Shot> pending_shots() const;
  // The sound mixed so far (44,100 Hz stereo, interleaved), when keep_audio is set.
  std::vector<int16_t> audio_samples() const;
  // Flushes the log and completes the sound file (up to the present).
  void Finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace nem::platform::headless
