// Pictures of the choice list and the backlog pinned by a hash of their pixels. The hashes are in
// tests/text/flow_golden.txt and the pictures beside them in tests/text/golden/.
//
// After an intended change of the drawing, rewrite both the hashes and the pictures with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_text_tests --gtest_filter='*FlowGolden*'
// and look at tests/text/golden/*.png before committing them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/backlog.h"
#include "text/choices.h"
#include "text/font_fixture.h"
#include "text/message_window.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
using test::FontTest;

const fs::path kGoldenDir = fs::path(NEM_SOURCE_DIR) / "tests/text/golden";
const fs::path kHashFile = fs::path(NEM_SOURCE_DIR) / "tests/text/flow_golden.txt";

std::string Fnv1a64(const std::vector<uint32_t>& pixels) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// The picture as the player sees it (alpha bytes set, they are not shown).
Bitmap32 Shown(const CBuffer& picture) {
  Bitmap32 b{picture.width(), picture.height(), {}};
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) b.pixels.push_back(picture.At(x, y) | 0xFF000000u);
  }
  return b;
}

std::map<std::string, std::string> ReadHashes() {
  std::map<std::string, std::string> out;
  std::ifstream in(kHashFile);
  std::string name, hash;
  while (in >> name >> hash) out[name] = hash;
  return out;
}

// Compares the picture with its stored hash and checks that the committed picture is the one the
// hash describes; with NEM_UPDATE_GOLDEN set, rewrites both.
void CheckGolden(const std::string& name, const CBuffer& picture) {
  const Bitmap32 shown = Shown(picture);
  const std::string hash = Fnv1a64(shown.pixels);
  const fs::path png_path = kGoldenDir / (name + ".png");
  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    auto hashes = ReadHashes();
    hashes[name] = hash;
    std::ofstream out(kHashFile);
    for (const auto& [n, h] : hashes) out << n << " " << h << "\n";
    fs::create_directories(kGoldenDir);
    const auto png = EncodePng(shown);
    ASSERT_TRUE(png.has_value());
    std::ofstream(png_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return;
  }
  EXPECT_EQ(ReadHashes()[name], hash) << "the picture " << name << " changed";

  std::ifstream in(png_path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto committed = DecodePng(bytes);
  ASSERT_TRUE(committed.has_value()) << png_path;
  EXPECT_EQ(Fnv1a64(committed->pixels), ReadHashes()[name]) << png_path << " does not match its hash";
  if (Fnv1a64(committed->pixels) != hash) {
    const fs::path out = fs::path(NEM_BINARY_DIR) / "text-golden";
    fs::create_directories(out);
    const auto png = EncodePng(shown);
    if (png) {
      std::ofstream(out / (name + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }
}

void Background(CBuffer& b, int32_t width, int32_t height) {
  b.Create(CBuffer::kMemory, height, width, nullptr);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      b.At(x, y) = 0xFF000000u | static_cast<uint32_t>(0x40 + x / 8) << 16 |
                   static_cast<uint32_t>(0x60 + y / 6) << 8 | 0x30u;
    }
  }
}

// Pictures made here: a translucent panel and three-frame buttons (frames in three colours).
WindowPictureLoader Pictures() {
  return [](ImageRecord& r, std::string_view name) {
    r = ImageRecord{};
    r.name = std::string(name);
    r.kind = 32;
    if (name == "panel") {
      r.width = 600, r.height = 200;
      r.pixels.assign(static_cast<size_t>(r.width) * r.height, 0xB0102040u);
      for (int32_t x = 0; x < r.width; ++x) {
        r.pixels[static_cast<size_t>(x)] = r.pixels[static_cast<size_t>((r.height - 1) * r.width + x)] =
            0xFFC0C0C0u;
      }
      return true;
    }
    if (name == "button") {
      r.width = 48, r.height = 72;
      const uint32_t frames[3] = {0xFF406080u, 0xFF60A0E0u, 0xFFE0E080u};
      for (int32_t y = 0; y < r.height; ++y) {
        for (int32_t x = 0; x < r.width; ++x) {
          const bool border = x == 0 || x == r.width - 1 || y % 24 == 0 || y % 24 == 23;
          r.pixels.push_back(border ? 0xFF202020u : frames[y / 24]);
        }
      }
      return true;
    }
    return false;
  };
}

MessageLook Look(CAntiFont& font) {
  MessageLook look;
  look.font = &font;
  look.size = font.size();
  look.cell_width = font.cell_width();
  look.colour = 0xFFFFFF;
  look.edge_colour = 0x000000;
  look.edge_width = 1;
  return look;
}

TEST_F(FontTest, FlowGoldenThreeChoicesWithTheSecondHighlighted) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  test::RecordingDialogs dialogs;
  MessageWindows windows(dialogs, Pictures());
  const std::vector<WndArg> none;
  windows.Wnd(1, 0, none, 100);
  windows.Wnd(0, 2, std::vector<WndArg>{20, 20}, 100);
  windows.Wnd(0, 6, std::vector<WndArg>{"panel", 0, 0}, 100);
  windows.Wnd(0, 4, std::vector<WndArg>{30, 30, 8, 2, 5, 20}, 100);
  MessageWindow& window = *windows.current();
  window.state = MessageWindow::kOpen;

  CBuffer clean, screen;
  Background(clean, 640, 240);
  Background(screen, 640, 240);
  WindowLook wlook;
  wlook.play_mode = 2;
  wlook.pointer_x = wlook.pointer_y = 0;
  MessageWindows::DrawWindow(clean, window, screen, wlook);
  CBuffer composed;  // the window without text, what a highlight restores from
  Background(composed, 640, 240);
  MessageWindows::DrawWindow(clean, window, composed, wlook);

  const MessageLook look = Look(font());
  std::vector<platform::Point> moves;
  ChoiceTable table(dialogs, [&](int32_t x, int32_t y) { moves.push_back({x, y}); });
  const std::vector<std::string> texts{Sjis("東の森へ向かう"), Sjis("西の町へ戻る"),
                                       Sjis("ここで夜明けを待つ")};
  ASSERT_TRUE(table.Start(&window, texts, look).waiting);
  int32_t old = 0;
  table.Key(&window, false, old);  // the first
  table.DrawAll(screen, window, look);
  table.Key(&window, false, old);  // then the second: only the two choices are repainted
  ASSERT_EQ(table.highlighted(), 1);
  table.DrawHighlight(clean, screen, window, look, old, table.highlighted());

  // The repaint gives the same picture as drawing the list afresh with the second highlighted.
  table.DrawAll(composed, window, look);
  EXPECT_EQ(Fnv1a64(Shown(composed).pixels), Fnv1a64(Shown(screen).pixels));
  CheckGolden("choices", screen);
}

TEST_F(FontTest, FlowGoldenBacklogWithAVoicedEntryUnderThePointer) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  test::RecordingDialogs dialogs;
  Backlog backlog(dialogs, Pictures(), {});
  auto wbl = [&](int32_t sub, std::vector<WndArg> args) { backlog.Wbl(sub, args, font().size()); };
  wbl(2, {20, 20});
  wbl(1, {600, 320});
  wbl(4, {40, 20, 8, 0, 0, 18});
  wbl(5, {0, 0, 600, 320, 0x000040, 50});
  for (int32_t i = 0; i < 5; ++i) wbl(9, {"button", i, 540, 20 + i * 30});
  backlog.AddPage(Sjis("前の頁") + "\\f", "");
  backlog.AddPage(Sjis("[千尋]「今日は晴れてよかったね」"), "");
  backlog.AddPage(Sjis("[千尋]「明日も晴れるといいな」"), "v_0102");
  backlog.AddPage(Sjis("[悠]「そうだな」") + "\\f", "v_0103");
  ASSERT_EQ(backlog.OnWheel(1, {true, 16}).outcome, Backlog::Outcome::kOpened);

  CBuffer clean, screen;
  Background(clean, 640, 360);
  Background(screen, 640, 360);
  const MessageLook look = Look(font());
  // Entry 2 starts on the third line: 20 + 20 + 2 x (8 + 24).
  const int32_t px = 20 + 40 + 60, py = 20 + 20 + 64 + 40;
  backlog.Draw(clean, screen, look, px, py);
  EXPECT_EQ(backlog.pointed_entry(), 2);
  CheckGolden("backlog", screen);
}

}  // namespace
}  // namespace nem
