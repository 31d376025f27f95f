// The glyph renderer: Shift-JIS text to anti-aliased coverage masks, blended into 32-bit pixel
// buffers in one colour.
//
// Each glyph is drawn four times larger than wanted on a 256 x 256 canvas (with FreeType), three
// times over for a soft fringe on its left and top, and every 4 x 4 block of the canvas becomes
// one coverage byte. Masks are cached per character, size and face; the cache is emptied whole
// once it holds more than 1 MiB. The two picture glyphs ('@' followed by a byte) take the same
// path from pictures the program makes itself.
//
// Texts are Shift-JIS. A character is two bytes when its first byte is 0x81 ... 0x9F or
// 0xE0 ... 0xFE, or when it is '@' (a picture glyph); any other byte, 0xFF too, is one character.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/buffer.h"
#include "platform/platform.h"
#include "text/font_catalog.h"
#include "text/glyph_canvas.h"
#include "text/heart_glyphs.h"

namespace nem {

// What a font is asked for. A negative height asks for that character height (the em size) in
// pixels, a positive one for that cell height (ascent plus descent); the renderer's size is
// |height| either way. Fields beside height and face only take part in the comparison that
// decides whether a font changed.
struct FontDescription {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t charset = 128;  // Shift-JIS
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  std::string face;  // Shift-JIS, at most 31 bytes
};

// A cached glyph as GetGlyph hands it out.
struct GlyphMask {
  const uint8_t* mask = nullptr;  // `width` bytes a row, `rows` rows (the buffer has spare rows)
  int32_t bytes = 0;              // byte size of the buffer: Align8(size) x Align8(cell width)
  int32_t width = 0;              // Align8(cell width)
  int32_t rows = 0;               // the size
};

// Character classes of the renderer.
bool IsGlyphLead(unsigned char c);
// The cache code of the character at the start of `text`: lead x 256 + trail for double-byte
// characters and '@' pairs (a missing trail byte counts as 0), else the byte itself.
int32_t GlyphCode(std::string_view text);
// Length of that character in bytes (1 or 2; 0 for an empty text).
int32_t GlyphLength(std::string_view text);

// The cell width from the widths of '―' and 'あ' at 1x (the black box plus the space after it,
// B + C): the larger of the two compared as unsigned numbers, then size + 1 when that is less
// than the size (so a width that came out negative gives size + 1 too).
int32_t CellWidthFrom(int32_t dash_b_plus_c, int32_t a_b_plus_c, int32_t size);
// How far a glyph of "メイリオ" is moved up on the canvas: half the descent (truncated, at least 0,
// at most |font height|), plus 4 for 'Ｑ' 'ｐ' 'ｑ' 'ｙ', 8 for 'ｇ' and 9 for 'ｊ'. 0 for other faces.
int32_t VerticalLift(std::string_view face, int32_t code, int32_t descent, int32_t font_height);

class CAntiFont {
 public:
  static constexpr int32_t kMaxSize = GlyphCanvas::kSize / 4;  // 64
  static constexpr int64_t kCacheLimit = int64_t{1} << 20;
  static constexpr std::string_view kCaption = "CAntiFontクラス";
  static constexpr std::string_view kTooLarge =
      "設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数です。\n"
      "ポイント数を小さくしてください。";

  // Messages go to `dialogs`; `lookup` finds the file of a face name.
  CAntiFont(platform::Dialogs& dialogs, FontLookup lookup);
  ~CAntiFont();
  CAntiFont(const CAntiFont&) = delete;
  CAntiFont& operator=(const CAntiFont&) = delete;

  // Makes `description` the current font unless it equals the current one (heights compared as
  // 4 x |new| = |current|, the face without regard to case, every other field exactly). A size
  // over 64 shows a message and renders at 64. A face that nothing installed fits shows a
  // message once and draws with the stand-in for "ＭＳ ゴシック".
  void SetFont(const FontDescription& description);

  // The mask of the character at `text` whose cache code is `code`, at the current size and face,
  // rendered on a miss. An empty mask (bytes 0) before the first font.
  GlyphMask GetGlyph(int32_t code, std::string_view text);

  // Blends `text` with the top left of its first cell at (x, y) into the 32-bit `dst`, in
  // `colour` (0x00BBGGRR): each colour byte moves toward the colour by the coverage a,
  // new = old + ((target - old) x a) >> 8, and the alpha byte stays. A character whose cell
  // would not lie inside `dst` (x + Align8(cell width) or y + size reaching its width or height,
  // or a negative x or y) is skipped, and the next still advances: by the cell width for a
  // double-byte character or picture glyph, by (cell width >> 1) + 1 for a single byte.
  void DrawText(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour);
  // The one character at `text` (its code is always its first two bytes) at (x, y), with the
  // same placement test and blend as DrawText.
  void DrawChar(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour);
  // The character at `text` without anti-aliasing: FreeType's monochrome rendering at 1x, its cell
  // top left at (x, y), every covered pixel set to `colour` (alpha stays), cut at the edges.
  void DrawCharMono(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour);

  // Frees every cached mask.
  void ClearCache();

  int32_t size() const { return size_; }
  int32_t cell_width() const { return cell_width_; }
  bool has_font() const { return has_font_; }
  // The current description, its height replaced by -4 x |height|.
  const FontDescription& description() const { return description_; }
  size_t cache_entries() const { return cache_.size(); }
  int64_t cache_bytes() const { return cache_bytes_; }
  // The canvas as the last rendered glyph left it.
  const GlyphCanvas& canvas() const { return canvas_; }

 private:
  struct Face;
  struct Cached;
  struct MonoGlyph;

  void RenderGlyph(std::string_view text, Cached& out);
  void RenderText(std::string_view text);
  void RenderPicture(unsigned char which);
  bool DrawAllowed(const CBuffer& dst, int32_t x, int32_t y) const;
  void Blend(CBuffer& dst, int32_t x, int32_t y, const Cached& glyph, uint32_t colour) const;
  Face* OpenFace(const FontFile& file);
  int32_t MeasureWidth(uint32_t code_point);
  const MonoGlyph* GetMono(std::string_view text);

  platform::Dialogs& dialogs_;
  FontLookup lookup_;
  void* library_ = nullptr;  // FT_Library
  std::vector<std::unique_ptr<Face>> faces_;
  Face* face_ = nullptr;  // null when no face file could be found
  std::set<std::string> warned_faces_;

  bool has_font_ = false;
  FontDescription description_;
  int32_t size_ = 0;
  int32_t cell_width_ = 0;
  bool meiryo_ = false;
  // Canvas font metrics in canvas pixels.
  int32_t ascent4_ = 0, descent4_ = 0;
  // Measuring font (1x) metrics.
  int32_t ascent1_ = 0;

  GlyphCanvas canvas_;
  CBuffer work_[2];       // the picture glyphs' 256 x 256 work buffers
  CBuffer hearts_[2][2];  // [picture][half, full intensity], 88 x 88
  HeartPicture heart_, two_hearts_;

  // Cache: key = code | size << 32 | face number << 40; face numbers are given per folded name.
  std::unordered_map<uint64_t, Cached> cache_;
  int64_t cache_bytes_ = 0;
  std::unordered_map<std::string, uint64_t> face_numbers_;
  uint64_t face_number_ = 0;
  const Cached* last_ = nullptr;  // the last glyph handed out, with its key
  uint64_t last_key_ = 0;

  std::unordered_map<int32_t, MonoGlyph> mono_;  // for the current font only

  blit_rows::RowColour silhouette_;
};

// Where the edge copies of a character go, as offsets from its position, in drawing order: for
// i = 1 ... edge_width the eight neighbours (i, i), (-i, i), (i, -i), (-i, -i), (0, i), (-i, 0),
// (i, 0), (0, -i). For '―' (code 0x815C) every second one is left out, keeping (i, i), (i, -i),
// (0, i), (i, 0): bars written in a row then do not draw their edge over the bar before.
std::vector<platform::Point> EdgeOffsets(int32_t code, int32_t edge_width);
// One character with its edge: the edge copies in `edge_colour`, then the character in `colour`,
// each with DrawChar (or DrawCharMono when `anti_alias` is false).
void DrawEdgedChar(CAntiFont& font, CBuffer& dst, int32_t x, int32_t y, std::string_view text,
                   uint32_t colour, uint32_t edge_colour, int32_t edge_width, bool anti_alias);

// The message font: face, height = size, weight 400, Shift-JIS charset, everything else 0, handed
// to the renderer. Callers then take the renderer's cell width into their settings.
FontDescription MessageFontDescription(std::string_view face, int32_t size);
void SelectMessageFont(CAntiFont& font, std::string_view face, int32_t size);

}  // namespace nem
