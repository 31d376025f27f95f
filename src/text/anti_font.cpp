/*
 * Turns Shift-JIS characters into coverage masks and blends them into 32-bit buffers. SetFont has
 * to come first: it opens the face file and derives the size, the metrics and the cell width that
 * everything after it reads. DrawText and DrawChar then go through GetGlyph, which renders on a
 * miss by way of the canvas, and blend the glyph it leaves in `last_`. Monochrome drawing takes a
 * path of its own, with a second cache and the 1x font. Both paths share one FreeType face, on
 * which a single size is active at a time.
 */
#include "text/anti_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/blit.h"
#include "platform/sjis.h"
#include "text/font_names.h"

namespace nem {

// One opened font file with two sizes on the same FT_Face. Sizing, loading and rendering act on
// whichever size is active, so code that uses the face has to activate the one it needs first.
struct CAntiFont::Face {
  FontFile file;
  FT_Face face = nullptr;
  FT_Size small = nullptr;                  // 1x: measuring and monochrome drawing
  FT_Size large = nullptr;                  // 4x: the canvas
  int32_t win_ascent = 0, win_descent = 0;  // font units
  ~Face() {
    if (face) FT_Done_Face(face);  // frees its sizes too
  }
};

// GetGlyph sets the dimensions and allocates the mask, RenderGlyph fills the rest and Blend reads
// it. A span is half open, and RenderGlyph leaves both its ends on multiples of eight.
struct CAntiFont::Cached {
  std::vector<uint8_t> mask;     // Align8(size) x Align8(cell width) bytes
  std::vector<uint32_t> pixels;  // the mask as pixels with the coverage in the alpha byte
  struct Span {
    int32_t begin = 0, end = 0;  // columns with coverage in a row
  };
  std::vector<Span> spans;      // one per row
  int32_t top = 0, bottom = 0;  // rows with some coverage
  int32_t width = 0, rows = 0, bytes = 0;
};

// A glyph that could not be rendered stays at width 0 and rows 0, which draws nothing.
struct CAntiFont::MonoGlyph {
  int32_t left = 0, top = 0;  // from the cell's top left
  int32_t width = 0, rows = 0;
  std::vector<uint8_t> bits;  // one byte a pixel, 0 or 1
};

namespace {

FT_Library Library(void* p) {
  return static_cast<FT_Library>(p);
}

// The code point of one Shift-JIS character; 0 when it has none.
char32_t CodePoint(std::string_view sjis) {
  const std::string utf8 = SjisToUtf8(sjis);
  // A lone "?" is taken as the mark of a failed conversion unless the input was itself "?".
  if (utf8 == "?" && sjis != "?") return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.empty()) return 0;
  if (s[0] < 0x80) return s[0];
  if ((s[0] >> 5) == 6 && utf8.size() >= 2) return (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
  // 'あ' is E3 81 82 in UTF-8: 0x3000 | 0x40 | 0x02 gives 0x3042.
  if ((s[0] >> 4) == 14 && utf8.size() >= 3)
    return (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
  if ((s[0] >> 3) == 30 && utf8.size() >= 4)
    return (s[0] & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
  return 0;
}

bool SameDescription(const FontDescription& next, const FontDescription& current) {
  // The stored height is already -4 x size, so a request for 24 matches a stored -96. Its sign
  // plays no part.
  return 4 * std::abs(static_cast<int64_t>(next.height)) == std::abs(static_cast<int64_t>(current.height)) &&
         SameFaceName(next.face, current.face) && next.width == current.width &&
         next.escapement == current.escapement && next.orientation == current.orientation &&
         next.weight == current.weight && next.italic == current.italic &&
         next.underline == current.underline && next.strike_out == current.strike_out &&
         next.charset == current.charset && next.out_precision == current.out_precision &&
         next.clip_precision == current.clip_precision && next.quality == current.quality &&
         next.pitch_and_family == current.pitch_and_family;
}

int32_t Round(int64_t value, int64_t numerator, int64_t denominator) {
  // Halves round up for values that are not negative: 3 x 5 / 2 gives (15 + 1) / 2 = 8. A font
  // whose units are 0 gives 0 instead of a division by zero.
  if (denominator <= 0) return 0;
  return static_cast<int32_t>((value * numerator + denominator / 2) / denominator);
}

// 0x00BBGGRR to the three colour bytes of a pixel as one word (blue lowest).
uint32_t PixelColour(uint32_t colour) {
  // Swaps the outer bytes: 0x00112233 becomes 0x00332211.
  return (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
}

constexpr int32_t kDash = 0x815C;                                             // '―'
constexpr int32_t kHiraA = 0x82A0;                                            // 'あ'
constexpr std::string_view kMeiryoSjis = "\x83\x81\x83\x43\x83\x8A\x83\x49";  // "メイリオ"

}  // namespace

bool IsGlyphLead(unsigned char c) {
  // Not interchangeable with script_tokens::IsLead, which ends at 0xEF and takes '@' as a single
  // byte.
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE) || c == '@';
}

int32_t GlyphLength(std::string_view text) {
  if (text.empty()) return 0;
  // The answer is 2 even when the lead byte is the last one, so callers that cut the text by this
  // length must allow for a shorter piece.
  return IsGlyphLead(static_cast<unsigned char>(text[0])) ? 2 : 1;
}

int32_t GlyphCode(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (!IsGlyphLead(lead)) return lead;
  const int32_t trail = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
  return lead << 8 | trail;
}

int32_t CellWidthFrom(int32_t dash_b_plus_c, int32_t a_b_plus_c, int32_t size) {
  const uint32_t wider = std::max(static_cast<uint32_t>(dash_b_plus_c), static_cast<uint32_t>(a_b_plus_c));
  // For size 24, widths 22 and 26 give 26, and 20 and 18 give 25. A width of -3 wins the unsigned
  // comparison, turns back into -3 here and gives 25.
  const auto width = static_cast<int32_t>(wider);
  return width < size ? size + 1 : width;
}

int32_t VerticalLift(std::string_view face, int32_t code, int32_t descent, int32_t font_height) {
  if (!SameFaceName(face, kMeiryoSjis)) return 0;
  // With a descent of 25 and a height of -96, 'ｇ' is lifted by 12 + 8 = 20 canvas pixels.
  const int32_t e = std::clamp(descent / 2, 0, std::max(0, std::abs(font_height)));
  int32_t d = 0;
  switch (code) {
    case 0x8270:  // 'Ｑ'
    case 0x8290:  // 'ｐ'
    case 0x8291:  // 'ｑ'
    case 0x8299:  // 'ｙ'
      d = 4;
      break;
    case 0x8287:  // 'ｇ'
      d = 8;
      break;
    case 0x828A:  // 'ｊ'
      d = 9;
      break;
    default:
      break;
  }
  return e + d;
}

CAntiFont::CAntiFont(platform::Dialogs& dialogs, FontLookup lookup)
    : dialogs_(dialogs),
      lookup_(std::move(lookup)),
      heart_(MakeHeart()),
      two_hearts_(MakeTwoHearts()),
      // Mask rows are blended in whole groups of eight pixels (see Blend), which the 256-bit
      // kernels take without a one-pixel tail; every kernel set gives the same bytes.
      silhouette_(blit_rows::Avx2Kernels() ? blit_rows::Avx2Kernels()->silhouette
                                           : blit_rows::Sse2Kernels().silhouette) {
  // When FreeType does not start, library_ stays null: OpenFace then finds no face, and text
  // characters come out blank while the picture glyphs still work.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_ = library;
  for (CBuffer& work : work_) work.Create(CBuffer::kMemory, GlyphCanvas::kSize, GlyphCanvas::kSize, nullptr);
  const HeartPicture* pictures[2] = {&heart_, &two_hearts_};
  for (int p = 0; p < 2; ++p) {
    for (int full = 0; full < 2; ++full) {
      CBuffer& b = hearts_[p][full];
      b.Create(CBuffer::kMemory, kHeartSize, kHeartSize, nullptr);
      for (int y = 0; y < kHeartSize; ++y) {
        for (int x = 0; x < kHeartSize; ++x) {
          const uint32_t v = (*pictures[p])[static_cast<size_t>(y * kHeartSize + x)];
          // A value of 200 becomes 0xFFC8C8C8 in the full picture and 0xFF646464 in the half one;
          // 0 stays 0, fully transparent, in both.
          const uint32_t g = full ? v : v >> 1;
          b.At(x, y) = g | g << 8 | g << 16 | (v ? 0xFF000000u : 0u);
        }
      }
    }
  }
}

CAntiFont::~CAntiFont() {
  ClearCache();
  // The faces have to go before the library, since FT_Done_FreeType destroys the faces it still
  // owns and ~Face would then release them a second time.
  faces_.clear();
  if (library_) FT_Done_FreeType(Library(library_));
}

void CAntiFont::ClearCache() {
  cache_.clear();
  cache_bytes_ = 0;
  // last_ points into cache_, so it must not outlive the entries: GetGlyph would hand out freed
  // memory for a repeated key.
  last_ = nullptr;
}

CAntiFont::Face* CAntiFont::OpenFace(const FontFile& file) {
  // Names that lead to the same file share one Face. Faces stay until the destructor, and the
  // unique_ptr keeps each address fixed while the vector grows, so face_ remains valid.
  for (auto& f : faces_) {
    if (f->file == file) return f.get();
  }
  if (!library_) return nullptr;
  auto f = std::make_unique<Face>();
  f->file = file;
  if (FT_New_Face(Library(library_), file.path.c_str(), file.index, &f->face) != 0) {
    // A null handle keeps ~Face from releasing a face that was never opened.
    f->face = nullptr;
    return nullptr;
  }
  // Returning here destroys `f`, which releases the face and any size already made. Nothing is
  // recorded, so a later SetFont tries the file again.
  if (FT_New_Size(f->face, &f->small) != 0 || FT_New_Size(f->face, &f->large) != 0) return nullptr;
  // FT_Get_Char_Index takes code points in the active charmap's encoding, and CodePoint delivers
  // Unicode.
  FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
  // Ascent and descent as the system's text metrics give them: the OS/2 table's Windows values
  // when the font has them.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    f->win_ascent = os2->usWinAscent;
    f->win_descent = os2->usWinDescent;
  } else {
    f->win_ascent = f->face->ascender;
    // FreeType gives the descender as a negative number below the baseline; win_descent counts
    // downward, so -400 becomes 400.
    f->win_descent = -f->face->descender;
  }
  faces_.push_back(std::move(f));
  return faces_.back().get();
}

void CAntiFont::SetFont(const FontDescription& requested) {
  FontDescription d = requested;
  // Cut before the comparison, because the stored face is the cut one and a longer name would
  // otherwise never match it.
  d.face = LimitFaceName(d.face);
  if (has_font_ && SameDescription(d, description_)) return;
  // Taken in 64 bits, as the magnitude of the lowest 32-bit height does not fit in 32.
  int64_t size = std::abs(static_cast<int64_t>(d.height));
  if (4 * size > GlyphCanvas::kSize) {
    dialogs_.MessageBox(Sjis(kCaption), Sjis(kTooLarge), platform::BoxButtons::kOk, platform::BoxIcon::kNone);
    size = kMaxSize;
  }
  // The 1x font needs the height as requested, sign included, and description_.height is
  // overwritten just below.
  const int32_t measuring_height = d.height;
  description_ = d;
  description_.height = static_cast<int32_t>(-4 * size);
  has_font_ = true;
  size_ = static_cast<int32_t>(size);
  meiryo_ = SameFaceName(d.face, kMeiryoSjis);
  // These glyphs are keyed by code alone and belong to the font before. The coverage cache may
  // stay, since its keys carry the size and the face number.
  mono_.clear();
  last_ = nullptr;
  auto [number, added] = face_numbers_.try_emplace(FoldFaceName(d.face), face_numbers_.size());
  face_number_ = number->second;

  // The face file: the name itself or a stand-in, else (with a message, once per name) the
  // stand-in of the usual message face. A file that FreeType cannot open counts as none.
  std::optional<FontFile> file = lookup_ ? lookup_(d.face) : std::nullopt;
  face_ = file ? OpenFace(*file) : nullptr;
  if (!face_) {
    if (warned_faces_.insert(FoldFaceName(d.face)).second) {
      dialogs_.MessageBox(
          Sjis(kCaption),
          Sjis("フォント「") + d.face + Sjis("」が見つかりません。代わりのフォントで表示します。"),
          platform::BoxButtons::kOk, platform::BoxIcon::kNone);
    }
    file = lookup_ ? lookup_(Sjis(kFallbackFace)) : std::nullopt;
    face_ = file ? OpenFace(*file) : nullptr;
  }

  ascent4_ = descent4_ = ascent1_ = 0;
  int32_t dash = 0, hira_a = 0;
  if (face_) {
    const int64_t cell_units = face_->win_ascent + face_->win_descent;
    const int64_t upem = face_->face->units_per_EM;
    // The 4x font asks for a character height of 4 x size.
    const auto em4 = static_cast<FT_UInt>(4 * size);
    // FT_Set_Pixel_Sizes changes the active size, so without this call the 4x height could land on
    // the small one.
    FT_Activate_Size(face_->large);
    if (em4 > 0 && FT_Set_Pixel_Sizes(face_->face, 0, em4) == 0) {
      ascent4_ = Round(face_->win_ascent, em4, upem);
      descent4_ = Round(face_->win_descent, em4, upem);
    }
    // The 1x font as the caller asked for it: a negative height is the em size, a positive one
    // the cell height.
    int64_t em1 = measuring_height < 0 ? -static_cast<int64_t>(measuring_height)
                                       : Round(measuring_height, upem, cell_units);
    // A positive height of 24 in a font with 2048 units per em and a cell of 2400 units gives an
    // em of 20. A result of 0 skips the measuring and leaves both widths at 0.
    em1 = std::clamp<int64_t>(em1, 0, 0xFFFF);
    FT_Activate_Size(face_->small);
    if (em1 > 0 && FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(em1)) == 0) {
      ascent1_ = Round(face_->win_ascent, em1, upem);
      auto code_point = [](int32_t code) {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        return CodePoint(std::string_view(bytes, 2));
      };
      dash = MeasureWidth(code_point(kDash));
      hira_a = MeasureWidth(code_point(kHiraA));
    }
    FT_Activate_Size(face_->large);
  }
  // Without a usable face both widths are 0, which makes the cell size + 1 wide, so text still
  // advances.
  cell_width_ = CellWidthFrom(dash, hira_a, size_);
}

// B + C of a character on the 1x font: its advance less the space before its black box; 0 when
// the face has no such character.
int32_t CAntiFont::MeasureWidth(uint32_t code_point) {
  // Measures on the active size; SetFont has activated the small one before calling.
  const FT_UInt index = code_point ? FT_Get_Char_Index(face_->face, code_point) : 0;
  if (index == 0 || FT_Load_Glyph(face_->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return 0;
  const FT_Glyph_Metrics& m = face_->face->glyph->metrics;
  // FreeType's metrics are in 1/64 pixel. An advance of 1530 rounds to 24, and a bearing of -10 is
  // floored to -1, so the width comes to 25.
  const auto advance = static_cast<int32_t>((m.horiAdvance + 32) >> 6);
  const auto before = static_cast<int32_t>(std::floor(static_cast<double>(m.horiBearingX) / 64.0));
  return advance - before;
}

void CAntiFont::RenderText(std::string_view text) {
  if (!face_) return;
  const char32_t cp = CodePoint(text);
  const FT_UInt index = cp ? FT_Get_Char_Index(face_->face, cp) : 0;
  // This and the other early returns leave the canvas as RenderGlyph cleared it. The blank result
  // is cached like any other glyph and not tried again while it stays there.
  if (index == 0) return;
  FT_Activate_Size(face_->large);
  if (FT_Load_Glyph(face_->face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return;
  FT_GlyphSlot slot = face_->face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  // Characters without an outline, such as a space, end here with an empty bitmap.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return;
  const int32_t lift =
      meiryo_ ? VerticalLift(description_.face, GlyphCode(text), descent4_, description_.height) : 0;
  // The pen at the canvas origin with the cell's top there: the baseline lies one ascent down.
  canvas_.DrawFringed(bm.buffer, static_cast<int32_t>(bm.width), static_cast<int32_t>(bm.rows), bm.pitch,
                      slot->bitmap_left, ascent4_ - slot->bitmap_top, lift);
}

void CAntiFont::RenderPicture(unsigned char which) {
  // '1' picks two_hearts_, and every other byte, 0 included, picks heart_.
  const int p = which == '1' ? 1 : 0;
  const int32_t side = 4 * size_;
  CBuffer& first = work_[0];
  CBuffer& second = work_[1];
  if (first.empty() || second.empty() || hearts_[p][0].empty()) return;
  // The work buffers are reused, so a larger picture drawn before would otherwise show around a
  // smaller one.
  BlitFill(first, 0, 0, GlyphCanvas::kSize, GlyphCanvas::kSize, 0);
  BlitFill(second, 0, 0, GlyphCanvas::kSize, GlyphCanvas::kSize, 0);
  // Half intensity, opaque wherever the picture is not 0 (its values are never 1, so the halved
  // colour is not 0 either), twice onto the second buffer, moved 2 right and 2 down.
  BlitScaled(hearts_[p][0], first, 0, 0, side, side, 0, 0, kHeartSize, kHeartSize, false);
  for (int32_t y = 0; y < side && y < first.height(); ++y) {
    uint32_t* row = first.Row32(y);
    for (int32_t x = 0; x < side && x < first.width(); ++x) {
      if (row[x] & 0x00FFFFFFu) row[x] |= 0xFF000000u;
    }
  }
  BlitAlpha(first, second, 2, 0, side, side, 0, 0);
  BlitAlpha(first, second, 0, 2, side, side, 0, 0);
  // Full intensity (the same pixels stay opaque) unmoved on top.
  BlitScaled(hearts_[p][1], first, 0, 0, side, side, 0, 0, kHeartSize, kHeartSize, false);
  BlitAlpha(first, second, 0, 0, side, side, 0, 0);
  // The moved copies reach two pixels past the picture, so size 24 copies a side of 98, not 96.
  canvas_.CopyColour(second, side + 2);
}

void CAntiFont::RenderGlyph(std::string_view text, Cached& out) {
  // The canvas is shared by all glyphs and still holds the one before. The caller must have set
  // the width, the rows and the mask buffer of `out`.
  canvas_.Clear();
  const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
  const int32_t length = GlyphLength(text);
  // substr stops at the end of the text, so a lead byte standing last gives one byte here although
  // `length` is 2.
  std::string_view bytes = text.substr(0, static_cast<size_t>(length));
  if (lead == '@') {
    RenderPicture(bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0);
  } else if (!bytes.empty() && bytes.find('\0') == std::string_view::npos) {
    RenderText(bytes);
  }
  canvas_.Downsample(size_, cell_width_, out.mask.data());

  // The pixel form the blend reads, and the covered columns of each row.
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows), 0);
  out.spans.assign(static_cast<size_t>(out.rows), {});
  // Reversed start values: a glyph without coverage keeps top at `rows` and bottom at 0, and the
  // loop in Blend does not run.
  out.top = out.rows;
  out.bottom = 0;
  for (int32_t r = 0; r < out.rows; ++r) {
    const uint8_t* m = out.mask.data() + static_cast<size_t>(r) * out.width;
    uint32_t* px = out.pixels.data() + static_cast<size_t>(r) * out.width;
    Cached::Span& span = out.spans[static_cast<size_t>(r)];
    // A row without coverage keeps begin at the width and end at 0, which both later tests take as
    // empty.
    span.begin = out.width;
    for (int32_t c = 0; c < out.width; ++c) {
      px[c] = static_cast<uint32_t>(m[c]) << 24;
      if (m[c]) {
        span.begin = std::min(span.begin, c);
        span.end = c + 1;
      }
    }
    // Whole groups of eight: pixels without coverage blend to themselves, and the mask row is a
    // multiple of eight wide.
    span.begin &= ~7;
    // Coverage in columns 10 to 17 gives begin 8 and end 24, two groups of eight.
    span.end = Align8(span.end);
    if (span.end > span.begin) {
      out.top = std::min(out.top, r);
      out.bottom = r + 1;
    }
  }
}

GlyphMask CAntiFont::GetGlyph(int32_t code, std::string_view text) {
  if (size_ <= 0) return {};
  // The size is at most 64 and fits the eight bits below the face number: code 0x82A0 at size 24
  // with face 1 gives 0x118000082A0. The cast to unsigned keeps a negative code from spreading
  // into the upper fields.
  const uint64_t key = static_cast<uint32_t>(code) | static_cast<uint64_t>(size_) << 32 | face_number_ << 40;
  const Cached* glyph = nullptr;
  // Spares the hash lookup when the same character is drawn repeatedly, as DrawEdgedChar does.
  if (last_ && last_key_ == key) {
    glyph = last_;
  } else if (auto it = cache_.find(key); it != cache_.end()) {
    glyph = &it->second;
  } else {
    // A miss: once the masks held exceed 1 MiB, all of them go.
    if (cache_bytes_ > kCacheLimit) ClearCache();
    // The new mask is counted after the limit was tested, so the total can pass the limit by one
    // glyph until the next miss.
    Cached fresh;
    fresh.width = Align8(cell_width_);
    fresh.rows = size_;
    // Size 24 with a cell of 25 takes 24 x 32 = 768 bytes.
    fresh.bytes = Align8(size_) * fresh.width;
    fresh.mask.assign(static_cast<size_t>(fresh.bytes), 0);
    RenderGlyph(text, fresh);
    // Just the mask is counted; the pixels and spans held beside it are not part of the sum.
    cache_bytes_ += fresh.bytes;
    glyph = &cache_.emplace(key, std::move(fresh)).first->second;
  }
  // Elements of an unordered_map keep their address when it grows, so this pointer holds until
  // ClearCache. The mask pointer returned below lasts as long, which includes an emptying caused
  // by a later miss.
  last_ = glyph;
  last_key_ = key;
  return {glyph->mask.data(), glyph->bytes, glyph->width, glyph->rows};
}

bool CAntiFont::DrawAllowed(const CBuffer& dst, int32_t x, int32_t y) const {
  // The comparison is strict: in a buffer 640 wide, a cell of 32 may start at 607 but not at 608.
  // The 64-bit sums keep large coordinates from overflowing.
  return !dst.empty() && dst.bytes_per_pixel() == 4 && x >= 0 && y >= 0 &&
         static_cast<int64_t>(x) + Align8(cell_width_) < dst.width() &&
         static_cast<int64_t>(y) + size_ < dst.height();
}

// Does no clipping, so DrawAllowed must have accepted the position.
void CAntiFont::Blend(CBuffer& dst, int32_t x, int32_t y, const Cached& glyph, uint32_t colour) const {
  const uint32_t bgr = PixelColour(colour);
  for (int32_t r = glyph.top; r < glyph.bottom; ++r) {
    const Cached::Span& span = glyph.spans[static_cast<size_t>(r)];
    // Rows between top and bottom can be empty, such as the gap between a dot and the stem below
    // it.
    if (span.end <= span.begin) continue;
    silhouette_(dst.Row32(y + r) + x + span.begin,
                glyph.pixels.data() + static_cast<size_t>(r) * glyph.width + span.begin,
                span.end - span.begin, bgr);
  }
}

void CAntiFont::DrawText(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour) {
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const int32_t length = GlyphLength(rest);
    const int32_t code = GlyphCode(rest);
    GetGlyph(code, rest);
    // last_ is still null when GetGlyph returned early for size 0, because SetFont resets it. A
    // skipped character has been rendered and cached all the same.
    if (last_ && DrawAllowed(dst, x, y)) Blend(dst, x, y, *last_, colour);
    // With a cell width of 25, a double-byte character advances by 25 and a single byte by 13.
    if (length == 2) {
      x += cell_width_;
    } else {
      x += (cell_width_ >> 1) + 1;
    }
    i += static_cast<size_t>(length);
  }
}

void CAntiFont::DrawChar(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour) {
  if (text.empty()) return;
  // "AB" gets the code 0x4142 here but 0x41 in DrawText, so one character can fill several cache
  // entries. The picture is the same, as RenderGlyph reads only the first character.
  const int32_t code =
      static_cast<unsigned char>(text[0]) << 8 | (text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0);
  GetGlyph(code, text);
  if (last_ && DrawAllowed(dst, x, y)) Blend(dst, x, y, *last_, colour);
}

// Failures are stored too, as empty glyphs, so the result is never null. The pointer holds until
// SetFont clears the map.
const CAntiFont::MonoGlyph* CAntiFont::GetMono(std::string_view text) {
  const int32_t code = GlyphCode(text);
  if (auto it = mono_.find(code); it != mono_.end()) return &it->second;
  MonoGlyph glyph;
  const std::string_view bytes = text.substr(0, static_cast<size_t>(GlyphLength(text)));
  // Picture glyphs have no monochrome form; they and texts holding a zero byte get code point 0
  // and stay empty.
  const char32_t cp =
      bytes.empty() || bytes[0] == '@' || bytes.find('\0') != std::string_view::npos ? 0 : CodePoint(bytes);
  const FT_UInt index = face_ && cp ? FT_Get_Char_Index(face_->face, cp) : 0;
  if (index != 0) {
    FT_Activate_Size(face_->small);
    if (FT_Load_Glyph(face_->face, index, FT_LOAD_TARGET_MONO) == 0 &&
        FT_Render_Glyph(face_->face->glyph, FT_RENDER_MODE_MONO) == 0) {
      const FT_GlyphSlot slot = face_->face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      glyph.left = slot->bitmap_left;
      // The baseline lies one ascent below the cell top: an ascent of 20 and a bitmap top of 17
      // put the first row at 3.
      glyph.top = ascent1_ - slot->bitmap_top;
      glyph.width = static_cast<int32_t>(bm.width);
      glyph.rows = static_cast<int32_t>(bm.rows);
      glyph.bits.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
      for (int32_t r = 0; r < glyph.rows; ++r) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int32_t c = 0; c < glyph.width; ++c) {
          // Eight pixels share a byte, the leftmost in the highest bit: column 10 is in byte 1,
          // shifted right by 5.
          glyph.bits[static_cast<size_t>(r * glyph.width + c)] = (row[c >> 3] >> (7 - (c & 7))) & 1;
        }
      }
    }
    // Puts back the size SetFont leaves active.
    FT_Activate_Size(face_->large);
  }
  return &mono_.emplace(code, std::move(glyph)).first->second;
}

void CAntiFont::DrawCharMono(CBuffer& dst, int32_t x, int32_t y, std::string_view text, uint32_t colour) {
  if (text.empty() || size_ <= 0 || dst.empty() || dst.bytes_per_pixel() != 4) return;
  const MonoGlyph* g = GetMono(text);
  const uint32_t bgr = PixelColour(colour);
  for (int32_t r = 0; r < g->rows; ++r) {
    // Unlike the blended path, this clips each pixel, so a character partly outside still shows
    // the rest.
    const int64_t py = static_cast<int64_t>(y) + g->top + r;
    if (py < 0 || py >= dst.height()) continue;
    uint32_t* row = dst.Row32(static_cast<int32_t>(py));
    for (int32_t c = 0; c < g->width; ++c) {
      const int64_t px = static_cast<int64_t>(x) + g->left + c;
      if (px < 0 || px >= dst.width() || !g->bits[static_cast<size_t>(r * g->width + c)]) continue;
      row[px] = (row[px] & 0xFF000000u) | bgr;
    }
  }
}

std::vector<platform::Point> EdgeOffsets(int32_t code, int32_t edge_width) {
  std::vector<platform::Point> out;
  const bool dash = code == kDash;
  for (int32_t i = 1; i <= edge_width; ++i) {
    const platform::Point around[8] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
    for (int k = 0; k < 8; ++k) {
      // The parity test depends on the order of `around`; moving an entry changes which copies '―'
      // loses. Width 2 gives 16 offsets, or 8 for '―', and width 0 gives none.
      if (dash && (k & 1)) continue;
      out.push_back(around[k]);
    }
  }
  return out;
}

void DrawEdgedChar(CAntiFont& font, CBuffer& dst, int32_t x, int32_t y, std::string_view text,
                   uint32_t colour, uint32_t edge_colour, int32_t edge_width, bool anti_alias) {
  // Used only to recognise '―'; the drawing calls work out their own codes.
  const int32_t code = text.size() >= 2
                           ? (static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]))
                           : GlyphCode(text);
  auto draw = [&](int32_t px, int32_t py, uint32_t c) {
    if (anti_alias) {
      font.DrawChar(dst, px, py, text, c);
    } else {
      font.DrawCharMono(dst, px, py, text, c);
    }
  };
  for (const platform::Point& p : EdgeOffsets(code, edge_width)) draw(x + p.x, y + p.y, edge_colour);
  // Drawn last so that it lies over the edge copies, which also cover the character's own area. An
  // edge of width 2 takes 17 draws of one cached glyph.
  draw(x, y, colour);
}

FontDescription MessageFontDescription(std::string_view face, int32_t size) {
  FontDescription d;
  // A positive height, so SetFont measures the 1x font with `size` as the cell height, not as the
  // em size.
  d.height = size;
  d.weight = 400;
  d.charset = 128;
  d.face = LimitFaceName(face);
  return d;
}

void SelectMessageFont(CAntiFont& font, std::string_view face, int32_t size) {
  // Cheap to repeat: SetFont returns at once when the description matches the current one.
  font.SetFont(MessageFontDescription(face, size));
}

}  // namespace nem
