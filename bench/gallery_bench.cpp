// The gallery's page of nine thumbnails: opening the screen (lists counted and read, surfaces
// made, the pictures of the first page loaded and filled) and drawing the whole page with nine
// unlocked thumbnails and their counts. Opening must stay under 100 ms of work, a page under 20.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/support/test_pictures.h"
#include "app/app_base.h"
#include "app/nem_base.h"
#include "platform/headless/headless_platform.h"
#include "screens/cg_mode.h"
#include "screens/gallery_lists.h"
#include "script/script_engine.h"

namespace {

using namespace nem;
namespace fs = std::filesystem;

// Makes the parent folder first, so the first call also creates the game folder itself. Binary
// mode stores the bytes exactly as given, the script's CR LF pairs included.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A throwaway game folder and an engine started on it. Each pointer is built from the one before
// it: host, app, context, then cg. The process id keeps parallel runs apart, but two Games alive
// in one process would share a folder.
struct Game {
  fs::path dir = fs::temp_directory_path() / ("nem-gallery-bench-" + std::to_string(::getpid()));
  std::unique_ptr<platform::headless::HeadlessPlatform> host;
  std::unique_ptr<CAppBase> app;
  std::unique_ptr<ModeContext> context;
  std::unique_ptr<CCGMode> cg;

  Game() {
    Write(dir / "txt/START.TXT", "::START\r\n::END\r\n");
    Write(dir / "grp/cgm_bk0.bmp", test::Solid24(1280, 720, 0x203040));
    // 768 x 432 is three by three cells of 256 x 144, the size of cgm_no below.
    Write(dir / "grp/cgm000.bmp",
          test::Picture24(768, 432, [](int32_t x, int32_t y) { return uint32_t(x * 7 + y * 131); }));
    Write(dir / "grp/cgm_cp.abm",
          test::PictureRun32(696, 528, [](int32_t x, int32_t y) { return uint32_t(x + y * 3); }));
    Write(dir / "grp/cgm_no.abm", test::PictureRun32(256, 144, [](int32_t, int32_t) { return 0x505050u; }));
    std::vector<CgEntry> entries;
    // Nine groups of three names: g = 4 gives cg12, cg13 and cg14.
    for (int g = 0; g < 9; ++g)
      for (int k = 0; k < 3; ++k) entries.push_back({"cg" + std::to_string(g * 3 + k), 0, g});
    const auto list = EncodeCgList(entries);
    Write(dir / "cglist00.dat", std::string(list.begin(), list.end()));
    Write(dir / "cglist01.dat", std::string(list.begin(), list.end()));
    host = std::make_unique<platform::headless::HeadlessPlatform>([&] {
      platform::headless::HeadlessOptions options;
      options.program_path = (dir / "nem").string();
      return options;
    }());
    app = std::make_unique<CAppBase>(*host, EngineParts{});
    app->Startup();
    CNemBase& core = app->nem();
    // Leaves out cg2, cg12 and cg22, so 24 of the 27 names are added; groups 0, 4 and 7 keep two
    // of their three, the others all.
    for (const CgEntry& e : entries)
      if (e.name.back() != '2') core.script.globals.Add('%', e.name);
    context.reset(new ModeContext{*host, core, core.messages(), core, core, core.ModeGraphics(),
                                  core.ModeSound(), core.ModePersist()});
    cg = std::make_unique<CCGMode>(*context);
  }
  // Members would be destroyed only after this body, so the explicit resets take the engine down,
  // last built first, before its folder goes. The error code keeps a failed removal from throwing
  // out of the destructor.
  ~Game() {
    cg.reset();
    context.reset();
    app.reset();
    host.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_GalleryOpen(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    if (!game.cg->Prepare()) state.SkipWithError("the gallery did not open");
    game.cg->DrawPage();
    game.cg->Release();
  }
}
BENCHMARK(BM_GalleryOpen)->Unit(benchmark::kMillisecond);

// Prepare runs before the timed loop, so only the drawing is measured.
void BM_GalleryPageOfNine(benchmark::State& state) {
  Game game;
  if (!game.cg->Prepare()) state.SkipWithError("the gallery did not open");
  for (auto _ : state) game.cg->DrawPage();
  game.cg->Release();
}
BENCHMARK(BM_GalleryPageOfNine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
