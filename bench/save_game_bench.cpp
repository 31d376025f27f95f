// A quick save of a running engine, from the command to the renamed files with the flushes: the
// snapshot of a scene with 20 sprites with pictures, 500 variables and a call stack, the
// 560 x 315 thumbnail of the front screen, the slot and thumbnail files, the global and
// read-text files. Budget: under 30 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "app/persist_part.h"
#include "commands/quick_save.h"
#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace {

namespace fs = std::filesystem;

std::string Solid24(int32_t w, int32_t h, uint32_t rgb) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  std::string s(54 + row * static_cast<uint32_t>(h), '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * k));
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, static_cast<uint32_t>(s.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  s[26] = 1;
  s[28] = 24;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) s[54 + y * row + x * 3 + k] = static_cast<char>(rgb >> (8 * k));
  return s;
}

struct SceneGame {
  SceneGame() {
    std::string pattern = (fs::temp_directory_path() / "nem-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    fs::create_directories(dir / "txt");
    fs::create_directories(dir / "GRP");
    std::ofstream(dir / "GRP/back.bmp", std::ios::binary) << Solid24(1280, 720, 0x204060);
    std::ofstream(dir / "GRP/card.bmp", std::ios::binary) << Solid24(200, 300, 0xE0A010);
    std::string script = "::START\r\nspr(21)\r\nbgon(\"back\",0,0)\r\n";
    for (int i = 1; i <= 20; ++i)
      script += "chon(" + std::to_string(i) + ",\"card\"," + std::to_string(i * 50) + ",100,0,0)\r\n";
    script += "var";
    for (int i = 0; i < 497; ++i) script += (i ? ",%v" : "%v") + std::to_string(i);
    script += "\r\nud(0)\r\n^jsb(sub)\r\n:sub\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
    std::ofstream(dir / "txt/START.TXT", std::ios::binary) << nem::Utf8ToSjis(script);
  }
  ~SceneGame() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

void BM_QuickSaveOfAScene(benchmark::State& state) {
  SceneGame game;
  if (game.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  nem::platform::headless::HeadlessOptions options;
  options.program_path = (game.dir / "nem").string();
  nem::platform::headless::HeadlessPlatform platform(options);
  nem::EngineParts parts;
  parts.persist = nem::MakePersistence;
  nem::CAppBase app(platform, std::move(parts));
  if (!app.Startup()) {
    state.SkipWithError("start-up failed");
    return;
  }
  nem::CNemBase& nem = app.nem();
  // The scene is set up by running the script until it waits.
  for (int pass = 0; pass < 200 && nem.wait_state == 0; ++pass) nem.FrameStep();
  nem.SetSaveLoadAllowed(1);
  if (nem.scene.SpriteCount() != 21 || !nem.scene.Sprite(20)->HasPicture() || nem.script.vars.size() < 500) {
    state.SkipWithError("the scene was not built");
    return;
  }
  for (auto _ : state) {
    if (nem::QuickSave(nem) != 1) {
      state.SkipWithError("the save failed");
      return;
    }
  }
}
BENCHMARK(BM_QuickSaveOfAScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
