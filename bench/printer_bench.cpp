// The text printer. Budgets: typing at the normal speed (1) costs under 2 % of a core, that is
// under 20 ms for one second of frames (the frame loop runs the printer on every pass, about once
// a millisecond); a page of 200 characters at size 24 with an edge of 2 printed at once (speed 3,
// glyphs cached) under 1 ms.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"
#include "text/message_window.h"
#include "text/text_printer.h"

namespace {

struct QuietDialogs : nem::platform::Dialogs {
  int MessageBox(std::string_view, std::string_view, nem::platform::BoxButtons,
                 nem::platform::BoxIcon) override {
    return nem::platform::kIdOk;
  }
};

struct NullHost : nem::PrinterHost {
  void SetWaitState(uint32_t) override {}
  void RecomposeWindow(const nem::MessageWindow&) override {}
  std::optional<std::string> StringVariable(std::string_view) override { return std::string("cv/"); }
};

// A game-sized screen, one window of 30 cells by 8 lines, the message font at size 24, edge 2.
struct Bench {
  QuietDialogs dialogs;
  nem::FontCatalog catalog;
  nem::CAntiFont font{dialogs, catalog.Lookup()};
  nem::MessageWindows windows{dialogs, [](nem::ImageRecord&, std::string_view) { return false; }};
  nem::CBuffer front, clean;
  NullHost host;
  std::optional<nem::TextPrinter> printer;
  std::string page;

  Bench() {
    front.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
    clean.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
    nem::SelectMessageFont(font, nem::Sjis("ＭＳ ゴシック"), 24);
    windows.Create(1);
    nem::MessageWindow& w = windows.at(0);
    w.x = 100;
    w.y = 440;
    w.width = 1080;
    w.height = 260;
    w.left_margin = 40;
    w.top_margin = 30;
    w.chars_per_line = 30;
    w.lines_per_window = 8;
    w.line_spacing = 6;
    w.state = nem::MessageWindow::kOpen;
    printer.emplace(font, windows, front, clean, dialogs, host);
    printer->settings().edge_width = 2;
    const std::string line = nem::Sjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");
    while (page.size() < 400) page += line;
    page.resize(400);  // 200 double-byte characters
  }
  void Restart(uint32_t now) {
    windows.at(0).HomeCursor();
    printer->state().text_mode = 1;
    printer->BeginLine(page, "", now);
  }
};

void BM_TypingOneSecond(benchmark::State& state) {
  Bench b;
  b.printer->settings().text_speed = 1;
  uint32_t now = 0;
  b.Restart(now);
  b.printer->Step(now + 100);  // warm the cache with the page's characters once
  b.printer->settings().text_speed = 3;
  b.Restart(now);
  b.printer->Step(now + 1);
  b.printer->settings().text_speed = 1;
  for (auto _ : state) {
    b.Restart(now);
    for (int ms = 0; ms < 1000; ++ms) benchmark::DoNotOptimize(b.printer->Step(++now));
  }
  state.counters["chars_per_s"] = static_cast<double>(b.printer->state().read) / 2;
}
BENCHMARK(BM_TypingOneSecond)->Unit(benchmark::kMillisecond);

void BM_PageAtOnce(benchmark::State& state) {
  Bench b;
  b.printer->settings().text_speed = 3;
  b.Restart(0);
  b.printer->Step(1);  // warm the cache
  uint32_t now = 10;
  for (auto _ : state) {
    b.Restart(now);
    benchmark::DoNotOptimize(b.printer->Step(++now));
  }
}
BENCHMARK(BM_PageAtOnce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
