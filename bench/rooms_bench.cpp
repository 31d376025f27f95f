// The work the music room and the ending list do to open (and, the same again, to close),
// without the waits between fade steps: the music room decodes its background and two sheets,
// composes twelve elements and fades through black in fourteen steps; the ending list decodes
// its background, draws six rows of text (the first time with the font catalog and the glyph
// renderer made) and fades the same way. Budget: under 100 ms each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "../tests/support/test_pictures.h"
#include "app/nem_base.h"
#include "graphics/blit.h"
#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "screens/bgm_layout.h"
#include "screens/black_fade.h"
#include "screens/end_layout.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"

namespace {

namespace bl = nem::bgm_layout;
namespace el = nem::end_layout;

struct QuietDialogs : nem::platform::Dialogs {
  int MessageBox(std::string_view, std::string_view, nem::platform::BoxButtons,
                 nem::platform::BoxIcon) override {
    return nem::platform::kIdOk;
  }
};

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A picture with some variety in it, so the run-length coding does real work.
uint32_t Pattern(int32_t x, int32_t y) {
  return static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) * 0x010101u ^ static_cast<uint32_t>(x & 0x3F);
}

void Copy(const nem::DecodedPicture& p, nem::CBuffer& out) {
  for (int32_t y = 0; y < out.height(); ++y)
    std::memcpy(out.Row(y), p.pixels.data() + static_cast<size_t>(y) * out.width(),
                static_cast<size_t>(out.width()) * 4);
}

nem::CBuffer Screen(int32_t w = 1280, int32_t h = 720) {
  nem::CBuffer b;
  b.Create(nem::CBuffer::kMemory, h, w, nullptr);
  return b;
}

// Fourteen fade steps through black, as both screens do on opening.
void FadeSteps(const uint8_t* rows, const nem::CBuffer& from, const nem::CBuffer& to, nem::CBuffer& front) {
  for (int k = 7; k >= 1; --k) nem::ScaleScreen(rows, 32 * k, from, front);
  for (int k = 1; k <= 7; ++k) nem::ScaleScreen(rows, 32 * k, to, front);
  std::memcpy(front.Row(0), to.Row(0), size_t{1280} * 720 * 4);
}

void BM_MusicRoomOpens(benchmark::State& state) {
  auto tables = std::make_unique<nem::BlendTables>();
  tables->Fill();
  const std::string back_file = nem::test::Picture24(1280, 720, Pattern);
  const std::string chip_file = nem::test::PictureRun32(bl::kControlWidth, bl::kControlHeight, Pattern);
  const std::string title_file = nem::test::PictureRun32(bl::kTitleWidth, bl::kTitleHeight, Pattern);
  nem::CBuffer back = Screen(), chip = Screen(bl::kControlWidth, bl::kControlHeight),
               titles = Screen(bl::kTitleWidth, bl::kTitleHeight), backup = Screen(), front = Screen(),
               game = Screen();
  for (auto _ : state) {
    auto b = nem::DecodePicture(Bytes(back_file));
    auto c = nem::DecodePicture(Bytes(chip_file));
    auto t = nem::DecodePicture(Bytes(title_file));
    if (!b || !c || !t) {
      state.SkipWithError("a picture did not decode");
      return;
    }
    Copy(*b, back);
    Copy(*c, chip);
    Copy(*t, titles);
    std::memcpy(backup.Row(0), back.Row(0), size_t{1280} * 720 * 4);
    for (size_t e = 0; e < bl::kRecords.size(); ++e) {
      const nem::ButtonRecord& r = bl::kRecords[e];
      nem::BlitAlpha(static_cast<int>(e) >= bl::kFirstTrack ? titles : chip, backup, r.x, r.y, r.width,
                     r.height, r.normal_x, r.normal_y);
    }
    FadeSteps(&tables->multiply[0][0], game, backup, front);
    benchmark::DoNotOptimize(front.Row(0));
  }
}
BENCHMARK(BM_MusicRoomOpens)->Unit(benchmark::kMillisecond);

// The first opening makes the font catalog and renders every glyph; later ones find them cached.
void BM_EndingListOpens(benchmark::State& state) {
  auto tables = std::make_unique<nem::BlendTables>();
  tables->Fill();
  const std::string back_file = nem::test::Picture24(1280, 720, Pattern);
  nem::CBuffer back_dib = Screen(), back = Screen(), front = Screen(), game = Screen();
  QuietDialogs dialogs;
  const bool first_time = state.range(0) == 1;
  std::unique_ptr<nem::FontCatalog> catalog;
  std::unique_ptr<nem::CAntiFont> font;
  for (auto _ : state) {
    if (first_time || !font) {
      catalog = std::make_unique<nem::FontCatalog>();
      font = std::make_unique<nem::CAntiFont>(dialogs, catalog->Lookup());
    }
    auto b = nem::DecodePicture(Bytes(back_file));
    if (!b) {
      state.SkipWithError("the picture did not decode");
      return;
    }
    Copy(*b, back_dib);
    nem::SelectMessageFont(*font, nem::Sjis("ＭＳ ゴシック"), el::kTextSize);
    std::memcpy(back.Row(0), back_dib.Row(0), size_t{1280} * 720 * 4);
    for (size_t i = 0; i < el::kRows.size(); ++i)
      font->DrawText(back, el::kRows[i].x + 4, el::kRows[i].y + 4, nem::Sjis(el::kEndings[i].caption), 0);
    font->DrawText(back, el::kHeading.x + 4, el::kHeading.y + 4, nem::Sjis(el::kHeadingText), 0);
    FadeSteps(&tables->multiply[0][0], game, back, front);
    benchmark::DoNotOptimize(front.Row(0));
  }
}
BENCHMARK(BM_EndingListOpens)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
