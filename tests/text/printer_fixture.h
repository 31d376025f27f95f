// A text printer on a small screen: one window with a plain frame picture (or none), prompts made
// of coloured frames, and a host that records what the printer asked of the engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "platform/sjis.h"
#include "text/font_fixture.h"
#include "text/message_window.h"
#include "text/text_printer.h"

namespace nem::test {

// Records what the printer asks of the engine, so a test can check counts, order and arguments
// afterwards. RecomposeWindow is the one call that also changes pixels. The windows and buffers
// are borrowed and must outlive the host, while the plate may be null.
class RecordingHost : public PrinterHost {
 public:
  RecordingHost(MessageWindows& windows, const CBuffer& clean, CBuffer& front, const CBuffer* plate)
      : windows_(windows), clean_(clean), front_(front), plate_(plate) {}
  void SetWaitState(uint32_t w) override { waits.push_back(w); }
  void RecomposeWindow(const MessageWindow& window) override {
    ++recomposed;
    WindowLook look;
    // The plate goes with the frame picture: a window without one gets no plate here, and the
    // printer then writes the speaker on a text line of its own.
    look.name_plate = window.frame.HasPicture() ? plate_ : nullptr;
    look.clean = &clean_;
    MessageWindows::DrawWindow(clean_, window, front_, look);
  }
  std::optional<std::string> StringVariable(std::string_view name) override {
    // An unset cv gives the same answer as an unknown name, which lets a test drive the printer's
    // message about the missing voice folder.
    if (name == "cv" && cv) return *cv;
    return std::nullopt;
  }
  void PrinterFinished() override { ++finished; }
  void QueueClearText() override { ++clear_queued; }
  void MarkRead() override { ++marks; }
  bool CurrentLineRead() override { return line_read; }
  void EndForcedSkip() override { ++skip_ended; }
  void PlayVoice(std::string_view file) override { voices.emplace_back(file); }
  void Present(const platform::Rect& r) override { presented.push_back(r); }

  std::vector<uint32_t> waits;
  int recomposed = 0, finished = 0, clear_queued = 0, marks = 0, skip_ended = 0;
  // Lines count as read unless a test says otherwise, so a skip is not stopped by unread text.
  bool line_read = true;
  std::optional<std::string> cv;
  std::vector<std::string> voices;
  std::vector<platform::Rect> presented;

 private:
  MessageWindows& windows_;
  const CBuffer& clean_;
  CBuffer& front_;
  const CBuffer* plate_;
};

// A picture of `frames` frames of `width` x `height`, frame i filled with colours[i].
inline ImageRecord FramesPicture(std::string name, int16_t width, int16_t height,
                                 std::vector<uint32_t> colours) {
  ImageRecord r;
  r.name = std::move(name);
  r.kind = 32;
  r.width = width;
  // Frames are stacked downwards and the height covers them all: three 16 x 16 colours give a
  // picture 48 high. The total must fit 16 bits.
  r.height = static_cast<int16_t>(height * static_cast<int16_t>(colours.size()));
  // Prompts animate from the last frame to the first, so the picture starts on the highest index,
  // 2 for three colours. This is why colours must not be empty.
  r.frame = static_cast<int8_t>(colours.size() - 1);
  r.pixels.resize(static_cast<size_t>(r.width) * r.height);
  for (int32_t y = 0; y < r.height; ++y) {
    for (int32_t x = 0; x < r.width; ++x) {
      // A diamond on a see-through ground, so the blend shows.
      const int32_t cx = x - width / 2, cy = y % height - height / 2;
      // In a 16 x 16 frame the centre pixel (8, 8) has distance 0 and is filled; the corner (0, 0)
      // has 8 + 8 = 16, more than 8, and stays 0.
      const bool inside = std::abs(cx) + std::abs(cy) <= std::min<int32_t>(width, height) / 2;
      r.pixels[static_cast<size_t>(y) * r.width + x] = inside ? colours[static_cast<size_t>(y / height)] : 0;
    }
  }
  return r;
}

class PrinterTest : public FontTest {
 protected:
  static constexpr int32_t kWidth = 640, kHeight = 240;

  void SetUp() override {
    FontTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so without this check the
    // set-up would go on without a usable font.
    if (IsSkipped()) return;
    clean.Create(CBuffer::kMemory, kHeight, kWidth, nullptr);
    // The ground varies in both directions, so pixels restored from a distant place do not match.
    // Both parts fit a byte: at most 59 from y and 79 from x.
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x)
        clean.At(x, y) = 0xFF000000u | static_cast<uint32_t>((y / 4) << 16 | 0x30 << 8 | (x / 8));
    }
    front.Create(CBuffer::kMemory, kHeight, kWidth, nullptr);
    // The screen starts equal to the clean picture; tests find drawn cells by comparing the two.
    std::copy(clean.pixels(), clean.pixels() + static_cast<size_t>(clean.stride()) * kHeight, front.pixels());
    plate.Create(CBuffer::kMemory, 40, 200, nullptr);
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 200; ++x) plate.At(x, y) = 0xFF604020u;
    }
    // The window must exist before Layout reaches for window 0, and the host before the printer
    // that takes a reference to it.
    windows.Create(1);
    SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 16);
    host = std::make_unique<RecordingHost>(windows, clean, front, &plate);
    printer = std::make_unique<TextPrinter>(font(), windows, front, clean, dialogs_, *host);
    printer->settings().plate_width = 200;
    printer->settings().plate_height = 40;
    Layout(20, 4, false);
  }

  // The window at (8, 8): `chars` cells a line, `lines` lines, margins 12 and 16, spacing 0 / 4;
  // with `framed` a frame picture (and so the name plate).
  void Layout(int32_t chars, int32_t lines, bool framed) {
    MessageWindow& w = windows.at(0);
    w.x = 8;
    w.y = framed ? 40 : 8;
    w.width = static_cast<int16_t>(kWidth - 16);
    w.height = static_cast<int16_t>(kHeight - w.y - 8);
    w.chars_per_line = static_cast<int8_t>(chars);
    w.lines_per_window = static_cast<int8_t>(lines);
    w.left_margin = 12;
    w.top_margin = 16;
    w.char_spacing = 0;
    w.line_spacing = 4;
    w.state = MessageWindow::kOpen;
    // Without a frame an empty record replaces any earlier picture, so a test can switch between
    // the two layouts.
    w.frame = framed ? FramesPicture("frame", w.width, w.height, {0xC0102040u}) : ImageRecord{};
    if (framed) {
      // FramesPicture draws a diamond; a window frame has to cover its whole rectangle, so every
      // pixel is overwritten.
      for (uint32_t& p : w.frame.pixels) p = 0xC0102040u;
    }
    // Comes last because the cursor's home depends on the margins set above.
    w.HomeCursor();
  }

  // Runs frames 16 ms apart from `t` until the printer stops (or `limit` frames).
  std::optional<TextStop> RunUntilStop(uint32_t& t, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      // The caller's clock is advanced in place, so a later call or prompt animation carries on
      // from the moment of the stop.
      t += 16;
      // The stop is looked at before active(), since a page prompt both returns a stop and ends
      // the printer. A waiting pause prompt must be released before the next call, or the loop
      // runs to its limit.
      if (auto stop = printer->Step(t)) return stop;
      if (!printer->active()) return std::nullopt;
    }
    return std::nullopt;
  }

  // Declared before the host and the printer, which keep references to these buffers and are
  // therefore destroyed first.
  CBuffer clean, front, plate;
  // No picture loads by name here; tests assign frames and prompts to the window directly.
  MessageWindows windows{dialogs_, [](ImageRecord&, std::string_view) { return false; }};
  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<TextPrinter> printer;
};

}  // namespace nem::test
