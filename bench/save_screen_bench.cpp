// The save screen with all ten slots of the page saved, each with its thumbnail: opening it (the
// surfaces, the three pictures decoded, the slot files and ten thumbnails read, the page composed
// with its texts, and a three-step cross-fade over the whole screen as the framework's fades do)
// and paging (the next page's slot files and thumbnails read, the page composed). Budgets: the
// opening under 100 ms, paging under 10 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "graphics/graphics.h"
#include "graphics/image_encode.h"
#include "headless_screen.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "screens/prog_mode.h"
#include "screens/save_layout.h"
#include "screens/save_mode.h"

namespace {

namespace fs = std::filesystem;
namespace sl = nem::save_layout;

nem::Bitmap32 Picture(int32_t w, int32_t h, uint32_t seed) {
  nem::Bitmap32 b;
  b.width = w;
  b.height = h;
  b.pixels.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.pixels[static_cast<size_t>(y) * w + x] =
          0xC0000000u | ((x * 3 + seed) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y + seed) & 0xFF);
  return b;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct SaveGameFolder {
  SaveGameFolder() {
    std::string pattern = (fs::temp_directory_path() / "nem-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    fs::create_directories(dir / "txt");
    fs::create_directories(dir / "GRP");
    fs::create_directories(dir / "save");
    std::ofstream(dir / "txt/START.TXT", std::ios::binary)
        << "::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
    Write(dir / "GRP/save_bk.bmp", nem::EncodePlain24(Picture(1280, 720, 1)));
    Write(dir / "GRP/save_cp.abm", nem::EncodeRun32(Picture(sl::kSheetWidth, sl::kSheetHeight, 2)));
    Write(dir / "GRP/save_yn.abm",
          nem::EncodeRun32(Picture(sl::kDialogSheetWidth, sl::kDialogSheetHeight, 3)));
    // Slots 0 ... 19 (pages 1 and 2) saved with a comment and a thumbnail.
    const nem::Bitmap32 thumb = Picture(sl::kThumbWidth, sl::kThumbHeight, 4);
    for (int n = 1; n <= 20; ++n) {
      std::string header(256, '\0');
      header[0] = 1;
      header.replace(16, 5, "scene");
      header.replace(80, 12, "comment " + std::to_string(n));
      char name[32];
      std::snprintf(name, sizeof name, "file%02d", n);
      std::ofstream(dir / "save" / (std::string(name) + ".dat"), std::ios::binary) << header;
      std::ofstream(dir / "save" / (std::string(name) + "c.dat"), std::ios::binary)
          .write(reinterpret_cast<const char*>(thumb.pixels.data()),
                 static_cast<std::streamsize>(thumb.pixels.size() * 4));
    }
  }
  ~SaveGameFolder() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

struct Screen : HeadlessScreen<nem::CSaveMode> {
  explicit Screen(const SaveGameFolder& folder)
      : HeadlessScreen((folder.dir / "nem").string(), nem::GameParts()) {}
};

void BM_SaveScreenOpens(benchmark::State& state) {
  SaveGameFolder folder;
  Screen s(folder);
  if (!s.mode) {
    state.SkipWithError("no engine");
    return;
  }
  nem::CBuffer from;
  from.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  nem::CNemBase& n = s.app->nem();
  for (auto _ : state) {
    if (!s.mode->Prepare(nem::CSaveMode::kSave)) {
      state.SkipWithError("no surfaces");
      return;
    }
    nem::CBuffer& front = s.mode->Front();
    std::memcpy(from.Row(0), front.Row(0), size_t{1280} * 720 * 4);
    s.mode->Enter();
    if (s.mode->result != 0) {
      state.SkipWithError("the screen did not open");
      return;
    }
    // The three steps of a cross-fade from the game's picture to the screen.
    nem::CBuffer target;
    target.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
    std::memcpy(target.Row(0), front.Row(0), size_t{1280} * 720 * 4);
    for (int k = 1; k <= 3; ++k) nem::MixScreens(n.MixPlanes(), k, target, from, front);
    benchmark::DoNotOptimize(front.Row(0)[0]);
    s.mode->Finish();
  }
}
BENCHMARK(BM_SaveScreenOpens)->Unit(benchmark::kMillisecond);

void BM_SaveScreenPages(benchmark::State& state) {
  SaveGameFolder folder;
  Screen s(folder);
  if (!s.mode || !s.mode->Prepare(nem::CSaveMode::kSave)) {
    state.SkipWithError("no engine");
    return;
  }
  s.mode->Enter();
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;  // between the two saved pages
    s.mode->ShowPage(page);
    benchmark::DoNotOptimize(s.mode->Front().Row(0)[0]);
  }
  s.mode->Finish();
}
BENCHMARK(BM_SaveScreenPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
