// The backlog on a long history. Budget: opening on 10,000 entries and every page after it under
// 5 ms, drawing included (1280 x 720, size 24, edge 1). Paging must not depend on the length of
// the history: the 100,000-entry runs should match the 10,000-entry ones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/backlog.h"
#include "text/font_catalog.h"

namespace {

struct QuietDialogs : nem::platform::Dialogs {
  int MessageBox(std::string_view, std::string_view, nem::platform::BoxButtons,
                 nem::platform::BoxIcon) override {
    return nem::platform::kIdOk;
  }
};

// Pages of one to three entries of about two lines, every third entry voiced.
void Fill(nem::Backlog& backlog, int64_t entries) {
  const std::string lines[] = {
      nem::Sjis("[千尋]「今日は晴れてよかったね。明日も晴れるといいな」"),
      nem::Sjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"),
      nem::Sjis("何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"),
  };
  for (int64_t i = 0; i < entries; ++i) {
    std::string text = lines[i % 3];
    if (i % 3 == 2 || i % 7 == 0) text += "\\f";
    backlog.AddPage(std::move(text), i % 3 == 0 ? "v_0001" : "");
  }
}

struct Fixture {
  QuietDialogs dialogs;
  nem::FontCatalog catalog;
  nem::CAntiFont font{dialogs, catalog.Lookup()};
  nem::Backlog backlog{dialogs, {}, {}};
  nem::CBuffer clean, screen;
  nem::MessageLook look;

  explicit Fixture(int64_t entries) {
    nem::SelectMessageFont(font, nem::Sjis("ＭＳ ゴシック"), 24);
    look.font = &font;
    look.size = font.size();
    look.cell_width = font.cell_width();
    look.edge_width = 1;
    const std::vector<nem::WndArg> layout{80, 60, 8, 0, 0, 36};
    backlog.Wbl(4, layout, 24);
    const std::vector<nem::WndArg> area{40, 40, 1200, 640, 0x000040, 50};
    backlog.Wbl(5, area, 24);
    clean.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
    screen.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
    Fill(backlog, entries);
  }
};

const nem::Backlog::Context kAtPrompt{true, 16};
const nem::Backlog::Context kInBacklog{true, nem::Backlog::kWaitState};

void BM_BacklogOpen(benchmark::State& state) {
  Fixture f(state.range(0));
  for (auto _ : state) {
    f.backlog.OnWheel(1, kAtPrompt);
    f.backlog.Draw(f.clean, f.screen, f.look, 300, 200);
    f.backlog.Close();
  }
}
BENCHMARK(BM_BacklogOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One page back and its drawing; at the oldest page it starts again at the newest.
void BM_BacklogPageBack(benchmark::State& state) {
  Fixture f(state.range(0));
  f.backlog.OnWheel(1, kAtPrompt);
  for (auto _ : state) {
    if (f.backlog.OnWheel(1, kInBacklog).outcome == nem::Backlog::Outcome::kUnchanged) f.backlog.Newest();
    f.backlog.Draw(f.clean, f.screen, f.look, 300, 200);
  }
  state.counters["pages"] = static_cast<double>(f.backlog.page_count());
}
BENCHMARK(BM_BacklogPageBack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Paging alone, without drawing: the lookup of a page.
void BM_BacklogPageLayout(benchmark::State& state) {
  Fixture f(state.range(0));
  f.backlog.OnWheel(1, kAtPrompt);
  for (auto _ : state) {
    if (f.backlog.OnWheel(1, kInBacklog).outcome == nem::Backlog::Outcome::kUnchanged) f.backlog.Newest();
    benchmark::DoNotOptimize(f.backlog.first_entry());
  }
}
BENCHMARK(BM_BacklogPageLayout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
