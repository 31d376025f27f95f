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
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "graphics/screen_looks.h"
#include "graphics/script_buttons.h"
#include "platform/sjis.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem::test {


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
