#include "app/menu.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/sjis.h"

namespace nem {

namespace {
constexpr uint32_t kBackground = 0xFFF0F0F0u;
constexpr uint32_t kBorder = 0xFFA0A0A0u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kGreyText = 0xFF909090u;
constexpr uint32_t kHighlight = 0xFF3875D7u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;
constexpr uint32_t kOpenTitle = 0xFFD0D8E8u;
constexpr int32_t kFontPixels = 14;
constexpr int32_t kPadding = 10;
constexpr int32_t kFallbackAdvance = 14;  // layout without a face: one em per character
constexpr char kCheckMark[] = "✓ ";

uint32_t Mix(uint32_t under, uint32_t over, unsigned alpha) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  return out;
}
}  // namespace

// A plain face for the menu, found through fontconfig; without one the strip is drawn without
// letters but still works.
class MenuFont {
 public:
  MenuFont() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    const std::string file = FindFace();
    if (file.empty() || FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, kFontPixels);
  }
  ~MenuFont() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;

  bool usable() const { return face_ != nullptr; }

  int32_t Advance(char32_t cp) {
    if (!face_ || FT_Load_Char(face_, cp, FT_LOAD_DEFAULT) != 0) return kFallbackAdvance;
    return static_cast<int32_t>(face_->glyph->advance.x >> 6);
  }

  // Draws one glyph with its pen at (x, baseline); returns the advance.
  int32_t Draw(char32_t cp, int32_t x, int32_t baseline, uint32_t colour, std::vector<uint32_t>& px) {
    if (!face_ || FT_Load_Char(face_, cp, FT_LOAD_RENDER) != 0) return kFallbackAdvance;
    const FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const int32_t y = baseline - g->bitmap_top + static_cast<int32_t>(row);
      if (y < 0 || y >= kMenuBarHeight) continue;
      for (unsigned col = 0; col < bm.width; ++col) {
        const int32_t xx = x + g->bitmap_left + static_cast<int32_t>(col);
        if (xx < 0 || xx >= kMenuBarWidth) continue;
        const unsigned alpha = bm.buffer[row * bm.pitch + col];
        if (alpha == 0) continue;
        uint32_t& dst = px[static_cast<size_t>(y) * kMenuBarWidth + xx];
        dst = Mix(dst, colour, alpha);
      }
    }
    return static_cast<int32_t>(g->advance.x >> 6);
  }

 private:
  static std::string FindFace() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    if (pattern) {
      FcConfigSubstitute(config, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
          file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

CMenu::CMenu() : pixels_(static_cast<size_t>(kMenuBarWidth) * kMenuBarHeight, kBackground) {
  titles_.push_back({"システム", {{kCmdBackToTitle, "タイトルに戻る"}, {kCmdQuit, "ゲームの終了"}}});
  titles_.push_back({"ヘルプ", {{kCmdVersion, "バージョン情報 ..."}, {kCmdMakerPage, "オフィシャルＨＰへ"}}});
}

CMenu::~CMenu() = default;

CMenu::Entry* CMenu::FindEntry(uint32_t command) {
  for (Title& title : titles_) {
    for (Entry& entry : title.entries) {
      if (entry.command == command) return &entry;
    }
  }
  return nullptr;
}

const CMenu::Entry* CMenu::FindEntry(uint32_t command) const {
  return const_cast<CMenu*>(this)->FindEntry(command);
}

void CMenu::SetEnabled(uint32_t command, bool enabled) {
  Entry* entry = FindEntry(command);
  if (entry && entry->enabled != enabled) {
    entry->enabled = enabled;
    dirty_ = true;
  }
}

bool CMenu::IsEnabled(uint32_t command) const {
  const Entry* entry = FindEntry(command);
  return entry && entry->enabled;
}

void CMenu::SetChecked(uint32_t command, bool checked) {
  checked_[command] = checked;
  Entry* entry = FindEntry(command);
  if (entry && entry->checked != checked) {
    entry->checked = checked;
    layout_valid_ = false;
    dirty_ = true;
  }
}

bool CMenu::IsChecked(uint32_t command) const {
  auto it = checked_.find(command);
  return it != checked_.end() && it->second;
}

int32_t CMenu::TextWidth(const std::string& utf8) {
  if (!font_) font_ = std::make_unique<MenuFont>();
  int32_t width = 0;
  for (size_t i = 0; i < utf8.size();) width += font_->Advance(DecodeUtf8(utf8, i));
  return width;
}

void CMenu::Layout() {
  if (layout_valid_) return;
  title_spans_.clear();
  entry_spans_.clear();
  int32_t x = 4;
  for (size_t i = 0; i < titles_.size(); ++i) {
    const int32_t w = TextWidth(titles_[i].label) + 2 * kPadding;
    title_spans_.push_back({x, x + w, 0, static_cast<int>(i)});
    x += w;
  }
  if (open_ >= 0) {
    x += 2 * kPadding;  // room for the divider between the titles and the entries
    const std::vector<Entry>& entries = titles_[open_].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string label = entries[i].checked ? kCheckMark + entries[i].label : entries[i].label;
      const int32_t w = TextWidth(label) + 2 * kPadding;
      entry_spans_.push_back({x, std::min(x + w, kMenuBarWidth), entries[i].command, static_cast<int>(i)});
      x += w;
    }
  }
  layout_valid_ = true;
}

const std::vector<CMenu::Span>& CMenu::TitleSpans() {
  Layout();
  return title_spans_;
}

const std::vector<CMenu::Span>& CMenu::EntrySpans() {
  Layout();
  return entry_spans_;
}

namespace {
int SpanAt(const std::vector<CMenu::Span>& spans, int32_t x) {
  for (size_t i = 0; i < spans.size(); ++i) {
    if (x >= spans[i].left && x < spans[i].right) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

uint32_t CMenu::Click(int32_t x, int32_t y) {
  Layout();
  const bool inside = y >= 0 && y < kMenuBarHeight;
  const int title = inside ? SpanAt(title_spans_, x) : -1;
  const int entry = inside ? SpanAt(entry_spans_, x) : -1;
  if (title >= 0) {
    open_ = open_ == title ? -1 : title;
    hover_entry_ = -1;
    layout_valid_ = false;
    dirty_ = true;
    return 0;
  }
  uint32_t command = 0;
  if (entry >= 0) {
    const Entry& e = titles_[open_].entries[entry];
    if (!e.enabled) return 0;  // a grey entry keeps the menu open, as nothing happened
    command = e.command;
  }
  Close();
  return command;
}

bool CMenu::Hover(int32_t x, int32_t y) {
  Layout();
  const bool inside = y >= 0 && y < kMenuBarHeight;
  const int title = inside ? SpanAt(title_spans_, x) : -1;
  const int entry = inside ? SpanAt(entry_spans_, x) : -1;
  if (title == hover_title_ && entry == hover_entry_) return false;
  hover_title_ = title;
  hover_entry_ = entry;
  dirty_ = true;
  return true;
}

void CMenu::Close() {
  if (open_ < 0 && hover_entry_ < 0) return;
  open_ = -1;
  hover_entry_ = -1;
  layout_valid_ = false;
  dirty_ = true;
}

void CMenu::Render() {
  Layout();
  std::fill(pixels_.begin(), pixels_.end(), kBackground);
  std::fill(pixels_.end() - kMenuBarWidth, pixels_.end(), kBorder);
  const auto fill = [&](const Span& s, uint32_t colour) {
    for (int32_t y = 1; y < kMenuBarHeight - 2; ++y) {
      std::fill(pixels_.begin() + y * kMenuBarWidth + s.left, pixels_.begin() + y * kMenuBarWidth + s.right,
                colour);
    }
  };
  const int32_t baseline = (kMenuBarHeight + kFontPixels) / 2 - 2;
  const auto text = [&](const Span& s, const std::string& label, uint32_t colour) {
    int32_t x = s.left + kPadding;
    for (size_t i = 0; i < label.size();)
      x += font_->Draw(DecodeUtf8(label, i), x, baseline, colour, pixels_);
  };
  for (size_t i = 0; i < title_spans_.size(); ++i) {
    const Span& s = title_spans_[i];
    const bool lit = static_cast<int>(i) == hover_title_;
    if (static_cast<int>(i) == open_) fill(s, kOpenTitle);
    if (lit) fill(s, kHighlight);
    text(s, titles_[i].label, lit ? kHighlightText : kText);
  }
  if (open_ >= 0 && !entry_spans_.empty()) {
    const int32_t divider = entry_spans_.front().left - kPadding;
    for (int32_t y = 4; y < kMenuBarHeight - 4; ++y) pixels_[y * kMenuBarWidth + divider] = kBorder;
    const std::vector<Entry>& entries = titles_[open_].entries;
    for (size_t i = 0; i < entry_spans_.size(); ++i) {
      const Span& s = entry_spans_[i];
      const Entry& e = entries[i];
      const bool lit = static_cast<int>(i) == hover_entry_ && e.enabled;
      if (lit) fill(s, kHighlight);
      text(s, e.checked ? kCheckMark + e.label : e.label,
           lit         ? kHighlightText
           : e.enabled ? kText
                       : kGreyText);
    }
  }
  rendered_ = true;
}

const std::vector<uint32_t>& CMenu::Pixels() {
  if (dirty_ || !rendered_) Render();
  dirty_ = false;
  return pixels_;
}

}  // namespace nem
