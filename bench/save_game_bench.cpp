// A quick save of a running engine, from the command to the renamed files with the flushes: the
// snapshot of a scene with 20 sprites with pictures, 500 variables and a call stack, four message
// windows with their pictures and buttons and a full page waiting at its prompt, the 560 x 315
// thumbnail of the front screen, the slot and thumbnail files, the global and read-text files.
// Budget: under 30 ms. And the load of that save, from the command to the first frame of its
// fade presented. Budget: under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "app/persist_part.h"
#include "app/save_game.h"
#include "commands/quick_save.h"
#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "text/text_system.h"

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
    std::ofstream(dir / "GRP/frame.bmp", std::ios::binary) << Solid24(1200, 375, 0x302018);
    std::ofstream(dir / "GRP/mark.bmp", std::ios::binary) << Solid24(32, 32, 0x40C0F0);
    std::ofstream(dir / "GRP/wbtn.bmp", std::ios::binary) << Solid24(100, 96, 0x8080F0);
    std::string script = "::START\r\nspr(21)\r\nbgon(\"back\",0,0)\r\n";
    for (int i = 1; i <= 20; ++i)
      script += "chon(" + std::to_string(i) + ",\"card\"," + std::to_string(i * 50) + ",100,0,0)\r\n";
    script += "var";
    for (int i = 0; i < 497; ++i) script += (i ? ",%v" : "%v") + std::to_string(i);
    script +=
        "\r\nmode(1)\r\nwnd(4,0)\r\nwnd(-1,2,40,340)\r\nwnd(-1,1,1200,375)\r\nwnd(-1,4,60,30,8,0,8,40)\r\n";
    script += "wnd(-1,7,\"mark\",1100,300)\r\nwnd(-1,8,\"mark\")\r\n";
    for (int w = 0; w < 4; ++w) {
      const std::string n = std::to_string(w);
      script += "wnd(" + n + ",6,\"frame\",0,0)\r\n";
      for (const char* b : {"quicksave\",420", "quickload\",530", "calllog\",860"})
        script += "wnd(" + n + ",9,\"wbtn\",\"" + b + ",338,\"\",0,0)\r\n";
    }
    // A full page: eight lines of forty characters, waiting at its page prompt.
    script += "ud(0)\r\nwndon(0)\r\n^jsb(sub)\r\n:sub\r\n";
    for (int line = 0; line < 8; ++line) {
      for (int k = 0; k < 40; ++k) script += "あ";
      script += "\r\n";
    }
    script += "\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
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
  parts.text = [](const nem::EngineServices& s) {
    return std::make_unique<nem::TextSystem>(s.platform, s.flags, s.messages, s.resources, s.loop,
                                             s.graphics);
  };
  nem::CAppBase app(platform, std::move(parts));
  if (!app.Startup()) {
    state.SkipWithError("start-up failed");
    return;
  }
  nem::CNemBase& nem = app.nem();
  // The scene is set up by running the script until its page waits at the prompt.
  for (int pass = 0; pass < 200000 && nem.wait_state != 16 && nem.PumpMessage(); ++pass) {
    nem.DispatchInput();
    nem.FrameStep();
  }
  nem.SetSaveLoadAllowed(1);
  auto* text = dynamic_cast<nem::TextSystem*>(&nem.text);
  if (nem.scene.SpriteCount() != 21 || !nem.scene.Sprite(20)->HasPicture() || nem.script.vars.size() < 500 ||
      !text || text->windows().size() != 4 || nem.wait_state != 16) {
    state.SkipWithError("the scene was not built");
    return;
  }
  for (auto _ : state) {
    if (nem::QuickSave(nem) != 1) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  if (state.counters.empty()) {
    const nem::SaveSnapshot snap = nem::CaptureSnapshot(nem);
    state.counters["file_bytes"] = static_cast<double>(nem::EncodeSlot(snap).size());
    state.counters["page_bytes"] = static_cast<double>(snap.text_log.size());
  }
  {
    // The load of the same save, to the first frame of its fade presented.
    int loaded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      if (nem.LoadGame(nem::kQuickSaveSlot, 0) != 1) {
        state.SkipWithError("the load failed");
        return;
      }
      nem.FrameStep();
      ++loaded;
    }
    state.counters["load_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / loaded;
  }
}
BENCHMARK(BM_QuickSaveOfAScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
