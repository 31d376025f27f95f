// nem-run: plays a game directory on the headless platform, on a virtual clock, against a timed
// input script, and writes the event log, pictures and sound of the run.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/nem_base.h"
#include "platform/headless/headless_platform.h"

namespace {

namespace headless = nem::platform::headless;

// Message boxes shown at one virtual time after which the run is taken to be stuck.
constexpr uint32_t kBoxFloodLimit = 10000;

bool ParseDesktop(const std::string& text, nem::platform::DesktopInfo& desktop) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    size_t used_w = 0, used_h = 0;
    const int w = std::stoi(text.substr(0, x), &used_w);
    const int h = std::stoi(text.substr(x + 1), &used_h);
    if (used_w != x || used_h != text.size() - x - 1 || w < 1 || h < 1 || w > 65535 || h > 65535)
      return false;
    desktop.width = w;
    desktop.height = h;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool ParseShot(const std::string& text, headless::Shot& shot) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  try {
    size_t used = 0;
    const unsigned long ms = std::stoul(text.substr(0, eq), &used);
    if (used != eq || ms > 0xFFFFFFFFul || text[0] == '-') return false;
    shot.time = static_cast<uint32_t>(ms);
  } catch (const std::exception&) {
    return false;
  }
  shot.path = text.substr(eq + 1);
  return true;
}

// What is left to do once the run ends, however it ends; true when every output was written.
bool FinishRun(headless::HeadlessPlatform& platform) {
  platform.Finish();
  bool ok = true;
  for (const std::string& failure : platform.failures()) {
    std::cerr << "nem-run: " << failure << "\n";
    ok = false;
  }
  for (const headless::Shot& shot : platform.pending_shots()) {
    std::cerr << "nem-run: the run ended at " << platform.now() << " ms, before the shot at " << shot.time
              << " ms (" << shot.path << ")\n";
  }
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays a game directory on the headless platform (virtual clock, scripted input)."};
  uint32_t until = 600000;
  std::string input_path, log_path, answers_text, audio_path, desktop_text = "1920x1080", game_dir;
  std::vector<std::string> shot_texts;
  cli.add_option("--until", until, "stop when the virtual clock reaches MS or the game quits")
      ->capture_default_str();
  cli.add_option("--input", input_path, "timed input script")->check(CLI::ExistingFile);
  cli.add_option("--shot", shot_texts,
                 "MS=FILE.png: write the presented picture at virtual time MS (repeatable)");
  cli.add_option("--log", log_path, "event log, JSON Lines in UTF-8 (default: standard output)");
  cli.add_option("--answer", answers_text,
                 "comma-separated answers (ok, cancel, yes, no) for two-button message boxes");
  cli.add_option("--audio", audio_path, "write the mixed sound output (WAV, 44,100 Hz, 16-bit stereo)");
  cli.add_option("--desktop", desktop_text, "WxH: the desktop size the display reports")
      ->capture_default_str();
  cli.add_option("GAME_DIR", game_dir, "the game directory")->required()->check(CLI::ExistingDirectory);
  CLI11_PARSE(cli, argc, argv);

  headless::HeadlessOptions options;
  options.until_ms = until;
  options.log_path = log_path.empty() ? "-" : log_path;
  options.audio_path = audio_path;

  if (!ParseDesktop(desktop_text, options.desktop)) {
    std::cerr << "nem-run: --desktop wants WxH, for example 1920x1080, not '" << desktop_text << "'\n";
    return 2;
  }
  for (const std::string& text : shot_texts) {
    headless::Shot shot;
    if (!ParseShot(text, shot)) {
      std::cerr << "nem-run: --shot wants MS=FILE.png, not '" << text << "'\n";
      return 2;
    }
    options.shots.push_back(shot);
  }
  if (!answers_text.empty()) {
    std::stringstream list(answers_text);
    std::string answer;
    while (std::getline(list, answer, ',')) {
      if (answer != "ok" && answer != "cancel" && answer != "yes" && answer != "no") {
        std::cerr << "nem-run: --answer takes ok, cancel, yes or no, not '" << answer << "'\n";
        return 2;
      }
      options.answers.push_back(answer);
    }
  }
  if (!input_path.empty()) {
    std::ifstream in(input_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cerr << "nem-run: cannot read " << input_path << "\n";
      return 2;
    }
    auto events = headless::ParseInputScript(text.str());
    if (!events) {
      std::cerr << "nem-run: " << input_path << ": " << events.error() << "\n";
      return 2;
    }
    options.input = std::move(*events);
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::absolute(game_dir, ec);
  if (ec) {
    std::cerr << "nem-run: cannot use the game directory " << game_dir << "\n";
    return 2;
  }
  // The engine finds its game directory as the folder of its own program file.
  options.program_path = (dir.lexically_normal() / "nem").string();

  headless::HeadlessPlatform* running = nullptr;
  options.on_overrun = [&running] {
    // The program keeps running past the time limit without ending its loop: end the run here.
    const bool ok = FinishRun(*running);
    std::cerr << "nem-run: the program did not end at the time limit; the run was ended\n";
    std::cerr.flush();
    _exit(ok ? 0 : 1);
  };
  options.box_flood_limit = kBoxFloodLimit;
  options.on_box_flood = [&running] {
    // Boxes take no virtual time: a script that shows one after another would fill the log
    // without end. End the run with its outputs written, and fail.
    FinishRun(*running);
    std::cerr << "nem-run: the game showed " << kBoxFloodLimit << " message boxes at " << running->now()
              << " ms without the clock moving (a script looping on an error?); the run was ended\n";
    std::cerr.flush();
    _exit(3);
  };
  headless::HeadlessPlatform platform(std::move(options));
  running = &platform;
  // An output that cannot be opened (the log, the sound file) is known now: say so instead of
  // playing the whole run for nothing. The sound file is completed once the run ends.
  std::vector<std::string> failures = platform.failures();
  if (!failures.empty()) {
    for (const std::string& failure : failures) std::cerr << "nem-run: " << failure << "\n";
    return 1;
  }
  {
    nem::CAppBase app(platform, nem::GameParts());
    app.Main();
  }
  return FinishRun(platform) ? 0 : 1;
}
