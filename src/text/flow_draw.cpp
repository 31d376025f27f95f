/*
 * Lays out short Shift-JIS texts in a grid of cells and draws them, and wraps picture records as
 * buffers for blitting. DrawFlowText splits the text into characters and escapes and passes them
 * to a Layout, which holds the current line and column, breaks full lines and draws. Counting goes
 * on when drawing is off, so the same call can measure a text without a destination.
 */
#include "text/flow_draw.h"

#include "graphics/blit.h"
#include "platform/sjis.h"

namespace nem {

CBuffer PictureView(const ImageRecord& picture) {
  CBuffer view;
  const auto w = static_cast<int32_t>(picture.width), h = static_cast<int32_t>(picture.height);
  // Needs one pixel element for each point of the picture; otherwise the view stays empty, which
  // callers test before blitting.
  if (picture.HasPicture() && w > 0 && h > 0 && picture.pixels.size() >= static_cast<size_t>(w) * h) {
    view.Wrap(w, 32, h, picture.pixels.data());
  }
  return view;
}

void BlendPictureFrame(const ImageRecord& picture, CBuffer& dst, int32_t x, int32_t y, int32_t frame,
                       int32_t frames, int32_t k) {
  const CBuffer src = PictureView(picture);
  if (src.empty() || frames <= 0) return;
  // Integer division: a picture 100 high with 3 frames gives 33 rows each, frame 2 starts at row
  // 66 and the last row is unused.
  const int32_t h = src.height() / frames;
  if (picture.kind == 24) {
    BlitOpacity(src, dst, x, y, src.width(), h, 0, frame * h, k);
  } else {
    BlitAlphaOpacity(src, dst, x, y, src.width(), h, 0, frame * h, k);
  }
}

namespace {

// Where a voice name after the C escape ends: at most 16 single bytes, ending before a double-byte
// character, a byte 0xE0 ... 0xEF, '@', '\' or '['.
size_t VoiceNameEnd(std::string_view text, size_t i) {
  // The caller passes i no greater than the text size, so the scan stays inside the text even when
  // the escape ends it.
  const size_t limit = std::min(text.size(), i + 16);
  while (i < limit) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLead(c) || (c >= 0xE0 && c <= 0xEF) || c == '@' || c == '\\' || c == '[') break;
    ++i;
  }
  return i;
}

class Layout {
 public:
  Layout(CBuffer* dst, const MessageLook& look, const MessageWindow& w, int32_t x0, int32_t y0,
         uint32_t colour, int32_t max_lines)
      : dst_(dst), look_(look), w_(w), x0_(x0), y0_(y0), colour_(colour), max_lines_(max_lines) {}

  void Char(std::string_view ch) {
    // The line breaks before the next character, not after the last one that fits. With 20
    // characters per line, 20 characters take one line and the 21st opens the second.
    if (w_.chars_per_line > 0 && column_ >= w_.chars_per_line) NewLine();
    used_ = true;
    // Only the drawing is skipped here; the column still advances, so the line count covers hidden
    // lines too.
    if (dst_ && look_.font && (max_lines_ < 0 || line_ < max_lines_)) {
      DrawEdgedChar(*look_.font, *dst_, x0_ + column_ * look_.Advance(w_), y0_ + line_ * look_.LineHeight(w_),
                    ch, colour_, look_.edge_colour, look_.edge_width, look_.anti_alias);
    }
    ++column_;
  }
  void NewLine() {
    used_ = true;
    ++line_;
    column_ = 0;
  }
  // A new line only when the current one holds something.
  void EndLine() {
    if (column_ > 0) NewLine();
  }
  // A trailing line break adds no line: "ab\n" gives 1 and "ab\nc" gives 2. Text made up only of
  // escapes without a cell leaves used_ false and gives 0.
  int32_t Lines() const { return !used_ ? 0 : column_ > 0 ? line_ + 1 : std::max(line_, 1); }

 private:
  CBuffer* dst_;
  const MessageLook& look_;
  const MessageWindow& w_;
  int32_t x0_, y0_;
  uint32_t colour_;
  int32_t max_lines_;
  int32_t line_ = 0, column_ = 0;
  bool used_ = false;
};

}  // namespace

int32_t DrawFlowText(CBuffer* dst, const MessageLook& look, const MessageWindow& window, int32_t x0,
                     int32_t y0, std::string_view text, uint32_t colour, int32_t max_lines) {
  Layout out(dst, look, window, x0, y0, colour, max_lines);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      out.NewLine();
      ++i;
    } else if ((c == '@' || c == '\\') && i + 1 < text.size()) {
      const char e = text[i + 1];
      if (e >= '0' && e <= '9') {
        // Both escape characters are turned into '@' plus the digit, and the pair takes a single
        // cell.
        const char glyph[2] = {'@', e};
        out.Char(std::string_view(glyph, 2));
        i += 2;
      } else if (e == 'n' || e == 'N') {
        out.NewLine();
        i += 2;
      } else if (e == 'c' || e == 'C') {
        i = VoiceNameEnd(text, i + 2);
      } else {
        i += 2;  // prompts, the end mark and anything else take no cell
      }
    } else if (c == '@' || c == '\\') {
      // An escape character at the very end has nothing to act on and is dropped.
      ++i;
    } else if (c == '[') {
      const size_t close = text.find(']', i + 1);
      // Without a closing bracket the rest of the text is the name.
      const size_t end = close == std::string_view::npos ? text.size() : close;
      // Breaks only a line that holds something, so a name at the start of a line gets no blank
      // line above it: "ab[X]c" takes three lines.
      out.EndLine();
      out.Char("\x81\x79");  // 【
      for (size_t k = i + 1; k < end;) {
        const std::string_view ch = text.substr(k, static_cast<size_t>(GlyphLength(text.substr(k))));
        out.Char(ch);
        k += ch.size();
      }
      out.Char("\x81\x7A");  // 】
      out.NewLine();
      i = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      // Taking whole characters matters for the tests above: the second byte of a Shift-JIS
      // character can be 0x5C, the backslash, and would otherwise be read as an escape.
      const auto n = static_cast<size_t>(std::max(GlyphLength(text.substr(i)), 1));
      out.Char(text.substr(i, n));
      i += n;
    }
  }
  return out.Lines();
}

}  // namespace nem
