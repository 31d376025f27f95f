// The glyph renderer. Budgets: a cache miss (FreeType outline at 4x, three passes, downsampling)
// under 50 us; a page of 200 characters at size 24 with an edge of 2 (17 draws a character) from
// a warm cache under 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"

namespace {

struct QuietDialogs : nem::platform::Dialogs {
  int MessageBox(std::string_view, std::string_view, nem::platform::BoxButtons,
                 nem::platform::BoxIcon) override {
    return nem::platform::kIdOk;
  }
};

// Two-byte codes of the first-level kanji, 0x889F on.
std::vector<std::string> Kanji(int count) {
  std::vector<std::string> out;
  for (int lead = 0x88; lead <= 0x9F && static_cast<int>(out.size()) < count; ++lead) {
    for (int trail = 0x40; trail <= 0xFC && static_cast<int>(out.size()) < count; ++trail) {
      if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
      out.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return out;
}

void BM_GlyphMiss(benchmark::State& state) {
  QuietDialogs dialogs;
  nem::FontCatalog catalog;
  nem::CAntiFont font(dialogs, catalog.Lookup());
  nem::SelectMessageFont(font, nem::Sjis("ＭＳ ゴシック"), static_cast<int32_t>(state.range(0)));
  // More codes than the cache keeps between two flushes, so every call misses.
  const std::vector<std::string> codes = Kanji(3000);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& s = codes[i++ % codes.size()];
    benchmark::DoNotOptimize(font.GetGlyph(nem::GlyphCode(s), s).mask);
  }
  state.counters["entries"] = static_cast<double>(font.cache_entries());
}
BENCHMARK(BM_GlyphMiss)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_PageWarm(benchmark::State& state) {
  QuietDialogs dialogs;
  nem::FontCatalog catalog;
  nem::CAntiFont font(dialogs, catalog.Lookup());
  nem::SelectMessageFont(font, nem::Sjis("ＭＳ ゴシック"), 24);
  nem::CBuffer screen;
  screen.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  const std::string page = nem::Sjis(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
      "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
      "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮"
      "て食うという話である。しかしその当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼");
  std::vector<std::string> chars;
  while (chars.size() < 200) {
    for (size_t i = 0; i + 1 < page.size() && chars.size() < 200; i += 2) chars.push_back(page.substr(i, 2));
  }
  const int32_t w = font.cell_width(), line = 24 + 8;
  auto draw_page = [&] {
    for (size_t k = 0; k < chars.size(); ++k) {
      const auto x = static_cast<int32_t>(60 + (k % 40) * w);
      const auto y = static_cast<int32_t>(480 + (k / 40) * line);
      nem::DrawEdgedChar(font, screen, x, y, chars[k], 0xFFFFFF, 0x000000, 2, true);
    }
  };
  draw_page();  // warm the cache
  for (auto _ : state) {
    draw_page();
    benchmark::ClobberMemory();
  }
  state.counters["chars"] = static_cast<double>(chars.size());
}
BENCHMARK(BM_PageWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
