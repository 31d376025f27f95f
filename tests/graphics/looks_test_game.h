// A tiny game on the headless platform for the tests of the screen looks and the script
// buttons: picture files written into GRP, script lines run through the interpreter with the
// sprite, look and button commands, and the presented picture read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/scene_commands.h"
#include "graphics/screen_looks.h"
#include "graphics/script_buttons.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem::test {

inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

inline std::string PictureHeader(int32_t w, int32_t h, int kind) {
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 10, 54);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  s[26] = 1;
  s[28] = static_cast<char>(kind);
  return s;
}

// A plain 24-bit picture stored top-down; `rgb(x, y)` gives 0xRRGGBB.
template <typename F>
std::string Picture24(int32_t w, int32_t h, F rgb) {
  std::string s = PictureHeader(w, -h, 24);
  const int32_t row = (w * 3 + 3) & ~3;
  std::string pixels(static_cast<size_t>(row) * h, '\0');
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      char* p = &pixels[static_cast<size_t>(y) * row + x * 3];
      p[0] = static_cast<char>(c);
      p[1] = static_cast<char>(c >> 8);
      p[2] = static_cast<char>(c >> 16);
    }
  return s + pixels;
}
inline std::string Solid24(int32_t w, int32_t h, uint32_t rgb) {
  return Picture24(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

// An opaque alpha-run picture (kind 32); `rgb(x, y)` gives 0xRRGGBB.
template <typename F>
std::string PictureRun32(int32_t w, int32_t h, F rgb) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(w) * h * 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      bytes += static_cast<char>(c);
      bytes += static_cast<char>(c >> 8);
      bytes += static_cast<char>(c >> 16);
    }
  std::string out = PictureHeader(w, h, 32);
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - at);
    out += static_cast<char>(255);
    out += static_cast<char>(n);
    out.append(bytes, at, n);
  }
  return out;
}

inline uint32_t Rgb(uint32_t pixel) {
  return pixel & 0xFFFFFF;
}

class LooksGame : public ::testing::Test {
 protected:
  void SetUp() override {
    nem->resources.InitPaths(platform.ProgramPath());
    ASSERT_TRUE(nem->images.AllocateBuffers());
    ASSERT_TRUE(nem->screens.Create());
    nem->scene.CreateTable(4);
    RegisterSceneCommands(nem->script);
    RegisterLookCommands(nem->script);
    RegisterButtonCommands(nem->script);
    nem->script.ResetTables();
  }
  void Picture(const std::string& file, const std::string& bytes) { WriteFile(dir / ("GRP/" + file), bytes); }
  // Runs the lines (UTF-8) until the script ends or waits for the player; transitions and
  // effects are played out on the way, one periodic update every 33 ms.
  void Run(std::string_view utf8) {
    nem->script.wait_state = 0;
    nem->script.LoadScriptText(Utf8ToSjis("::START\n" + std::string(utf8) + "\n"), "TEST");
    for (int k = 0; k < 10000 && !nem->script.Halted(); ++k) {
      const uint32_t wait = nem->script.wait_state;
      if (wait == 64) break;
      if (wait != 0) {
        Update();
        continue;
      }
      nem->script.ExecuteStep();
    }
  }
  void Update() {
    platform.clock().Sleep(33);
    nem->scene.ScreenUpdate();
  }
  // The presented picture, 1280 x 720, rows top down.
  std::vector<uint32_t> Shot() const { return platform.picture(); }
  static uint32_t At(const std::vector<uint32_t>& shot, int x, int y) {
    return shot[static_cast<size_t>(y) * 1280 + x];
  }
  uint32_t Front(int x, int y) { return nem->screens.front().buffer().At(x, y); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& r : LogRecords(platform, "msgbox")) out.push_back(r["text"].get<std::string>());
    return out;
  }

  TempDir dir;
  platform::headless::HeadlessPlatform platform{GameOptions(dir.path())};
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);
};

}  // namespace nem::test
