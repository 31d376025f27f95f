// Pictures of printed pages, pinned by a hash of their pixels, with the PNG beside it for review.
//
// After an intended change of what a page looks like, rewrite the hashes and the pictures with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_text_tests --gtest_filter='PrinterGolden.*'
// then look at tests/text/golden/*.png and commit them with tests/text/printer_golden.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "graphics/image_format.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "text/printer_fixture.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
using test::PrinterTest;

// FNV-1a over each pixel's four bytes, lowest first whatever the machine's byte order, so the
// hashes hold across platforms. Only pixel values count, not width or height. No pixels at all
// give the starting value, cbf29ce484222325.
std::string Fnv1a64(const std::vector<uint32_t>& pixels) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
  // Sixteen digits and the terminator; the zero padding keeps every hash the same length.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

class PrinterGolden : public PrinterTest {
 protected:
  // Stops at the first prompt, whether pause or page, and leaves t at that moment, so the scenes
  // can animate the prompt relative to it. Text after a pause escape is not printed.
  void Print(const std::string& text, const std::string& speaker, uint32_t& t) {
    host->RecomposeWindow(windows.at(0));  // the window as it opened
    printer->BeginLine(text, speaker, t);
    for (int i = 0; i < 2000 && printer->active(); ++i) {
      t += 16;
      if (printer->Step(t)) break;
    }
  }
};

TEST_F(PrinterGolden, GoldenPages) {
  const std::string hanako = Sjis("花子");
  // The scenes run later, in the loop below, after it has reset the printer. Each returns the
  // screen rectangle to be hashed, and all share the clock t, which keeps rising from one scene to
  // the next.
  std::vector<std::pair<std::string, std::function<platform::Rect()>>> scenes;
  uint32_t t = 0;
  scenes.emplace_back("speaker_plate", [&] {
    Layout(16, 3, true);
    printer->settings().edge_width = 1;
    printer->settings().edge_colour = 0x202020;
    Print("[" + hanako + "]" + Sjis("「おはよう。今日はいい天気ね」") + "@F", hanako, t);
    return platform::Rect{0, 40, 420, 150};
  });
  // With no frame there is no plate, so the name takes the first line and the speech starts on the
  // second.
  scenes.emplace_back("speaker_brackets", [&] {
    Layout(16, 3, false);
    Print("[" + hanako + "]" + Sjis("「こんにちは、また会ったね」") + "@F", hanako, t);
    return platform::Rect{0, 0, 340, 100};
  });
  scenes.emplace_back("line_start", [&] {
    Layout(8, 3, false);
    // Line 1: eight cells and the hanging '。'; line 2: '「' moves off the last cell.
    Print(Sjis("あいうえおかきく。けこさしすせそ「たちつ」") + "@F", "", t);
    return platform::Rect{0, 0, 200, 90};
  });
  scenes.emplace_back("edge_2", [&] {
    Layout(10, 2, false);
    printer->settings().edge_width = 2;
    printer->settings().edge_colour = 0x000000;
    printer->settings().colour = 0x80FFFF;
    // Replaces the 16 pixel font the loop selected; the loop selects it again before the next
    // scene.
    SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
    Print(Sjis("縁取り――ＡＢ") + "@F", "", t);
    return platform::Rect{0, 0, 300, 60};
  });
  scenes.emplace_back("pause_prompt", [&] {
    Layout(16, 3, true);
    windows.at(0).pause_prompt =
        test::FramesPicture("pause", 16, 16, {0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu});
    // Speed 3 would run straight through the pause prompt, and there would be nothing to animate.
    printer->settings().text_speed = 2;
    Print(Sjis("ここで一息") + "@P" + Sjis("つく"), "", t);
    // A frame lasts 66 ms, so 70 ms is one frame on from the last: 2 - 1 = 1.
    printer->AnimatePrompt(t + 70);  // the middle frame
    return platform::Rect{0, 40, 200, 100};
  });
  scenes.emplace_back("page_prompt", [&] {
    Layout(16, 3, true);
    MessageWindow& w = windows.at(0);
    w.page_prompt = test::FramesPicture("page", 20, 20, {0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu});
    w.page_prompt.x = 300;
    w.page_prompt.y = 60;
    // Not following the cursor, the prompt stays at its own place in the window: (8 + 300, 40 +
    // 60) = (308, 100) on the screen, inside the rectangle returned below. Layout does not clear
    // prompts, so a scene added after this one would still have this picture.
    w.page_prompt_follows_cursor = 0;
    Print(Sjis("次のページへ") + "@F", "", t);
    printer->AnimatePrompt(t + 140);  // frame 1 of 0 ... 3
    return platform::Rect{0, 40, 340, 140};
  });

  // Only the variable's presence counts: setting it to 0 also rewrites the files.
  const bool update = std::getenv("NEM_UPDATE_GOLDEN") != nullptr;
  const fs::path dir = fs::path(NEM_SOURCE_DIR) / "tests/text";
  const fs::path hash_file = dir / "printer_golden.txt";
  std::map<std::string, std::string> golden;
  {
    // A missing file leaves the map empty, and each scene then fails its comparison. Names are
    // read up to white space, so a scene's name must not contain any.
    std::ifstream in(hash_file);
    std::string name, hash;
    while (in >> name >> hash) golden[name] = hash;
  }
  std::map<std::string, std::string> now;
  for (auto& [name, scene] : scenes) {
    std::copy(clean.pixels(), clean.pixels() + static_cast<size_t>(clean.stride()) * kHeight, front.pixels());
    printer->ClearPage();
    printer->state().text_mode = 1;
    // Drops the edge and colours of the scene before, but also the plate size from SetUp, which is
    // why that is set again.
    printer->settings() = {};
    printer->settings().plate_width = 200;
    printer->settings().plate_height = 40;
    printer->settings().text_speed = 3;
    SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 16);
    const platform::Rect r = scene();
    Bitmap32 bitmap{r.Width(), r.Height(), {}};
    for (int32_t y = r.top; y < r.bottom; ++y) {
      // Alpha is forced to opaque, so neither the hash nor the PNG depends on what blending left
      // in that byte.
      for (int32_t x = r.left; x < r.right; ++x) bitmap.pixels.push_back(front.At(x, y) | 0xFF000000u);
    }
    now[name] = Fnv1a64(bitmap.pixels);
    // A normal run writes to the build folder and leaves the committed pictures alone.
    const fs::path png_dir = update ? dir / "golden" : fs::path(NEM_BINARY_DIR) / "text-golden";
    fs::create_directories(png_dir);
    const auto png = EncodePng(bitmap);
    // A failed encode ends the test here, before the hash file can be rewritten.
    ASSERT_TRUE(png.has_value());
    std::ofstream(png_dir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (!update) {
      // The picture is already on disk when this message names it, and the remaining scenes are
      // still checked.
      EXPECT_EQ(golden[name], now[name]) << name << " changed: see " << (png_dir / (name + ".png"));
    }
  }
  if (update) {
    std::ofstream out(hash_file);
    // Written in order of name, not of scene, and from this run alone, so a removed scene drops
    // out.
    for (auto& [name, hash] : now) out << name << " " << hash << "\n";
    // Reported as skipped because nothing was compared in this run.
    GTEST_SKIP() << "rewrote " << hash_file << " and the pictures in " << (dir / "golden");
  }
}

}  // namespace
}  // namespace nem
