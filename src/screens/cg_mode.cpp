// The picture gallery and the page screen it shares with the scene recollection.
#include "screens/cg_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace {

namespace gl = gallery_layout;
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;

// A result longer than 63 characters is cut off by snprintf. A pattern with a single number leaves
// `b` unused.
std::string Printf(const char* pattern, int a, int b = 0) {
  char out[64];
  std::snprintf(out, sizeof out, pattern, a, b);
  return out;
}

// The digits and the slash of the thumbnail counts: 5 x 7 cells, drawn 7 x 14 pixels.
constexpr uint8_t kGlyphs[11][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10},
};

// Each character takes one advance, even one that has no glyph and is skipped. Pixels outside
// `dst` are left out one by one, so a count at the edge is cut off there.
void DrawCount(CBuffer& dst, int32_t x, int32_t y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const int g = ch == '/' ? 10 : ch - '0';
    if (g < 0 || g > 10) continue;
    const int32_t left = x + static_cast<int32_t>(i) * gl::kCountAdvance;
    for (int32_t py = 0; py < 14; ++py) {
      const int32_t sy = y + py;
      if (sy < 0 || sy >= dst.height()) continue;
      for (int32_t px = 0; px < 7; ++px) {
        const int32_t sx = left + px;
        if (sx < 0 || sx >= dst.width()) continue;
        // Each glyph row is drawn twice to make 14 rows. For the columns, px * 5 / 7 gives 0, 0,
        // 1, 2, 2, 3, 4, so the first and the middle cell come out two pixels wide; 0x10 is the
        // leftmost cell.
        if (kGlyphs[g][py / 2] & (0x10 >> (px * 5 / 7))) dst.At(sx, sy) = 0xFFFFFFFFu;
      }
    }
  }
}

// A rectangle of `src` into `dst`, each colour byte v written as v - v * dark / 256, by the
// source's alpha when `blend` (the locked picture), else opaque.
void DrawDarkened(const CBuffer& src, int32_t sx, int32_t sy, CBuffer& dst, int32_t dx, int32_t dy, int32_t w,
                  int32_t h, int dark, bool blend) {
  // A source rectangle that leaves the sheet draws nothing at all, while the target is clipped
  // pixel by pixel.
  if (sx < 0 || sy < 0 || sx + w > src.width() || sy + h > src.height()) return;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t ty = dy + y;
    if (ty < 0 || ty >= dst.height()) continue;
    const uint8_t* s = src.Row(sy + y) + static_cast<size_t>(sx) * 4;
    uint8_t* d = dst.Row(ty);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t tx = dx + x;
      if (tx < 0 || tx >= dst.width()) continue;
      uint8_t* o = d + static_cast<size_t>(tx) * 4;
      const uint8_t* p = s + static_cast<size_t>(x) * 4;
      const int a = blend ? p[3] : 255;
      for (int c = 0; c < 3; ++c) {
        // With dark 64 a byte of 200 becomes 200 - 50 = 150; with dark 0 it stays as it is.
        const int v = p[c] - p[c] * dark / 256;
        // With alpha 255 this gives exactly v, so the opaque case needs no branch of its own; with
        // alpha 0 the target's colour stays.
        o[c] = static_cast<uint8_t>((v * a + o[c] * (255 - a)) / 255);
      }
      o[3] = 255;
    }
  }
}

// Whether the record's source rectangle lies inside the sheet (tabs of the higher lists name
// places beyond the sheet's edge; those are not drawn).
bool InSheet(const CBuffer& sheet, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  return sx >= 0 && sy >= 0 && sx + w <= sheet.width() && sy + h <= sheet.height();
}

}  // namespace

// ---- the page screen ------------------------------------------------------------------------

void GalleryPages::CopyScreen(const CBuffer& from, CBuffer& to) {
  std::memcpy(to.Row(0), from.Row(0), kScreenBytes);
}

// A loose file goes before the archive member of the same name. If it exists but cannot be read,
// the archive is still tried.
std::optional<std::vector<uint8_t>> GalleryPages::ReadListFile(int number) {
  Resources& res = c_.graphics.resources;
  const std::string name = Printf(pictures_.list_file, number);
  if (auto path = res.SafeJoin(res.game_folder(), name); path && c_.platform.files().Exists(*path)) {
    if (auto bytes = res.ReadLoose(*path)) return bytes;
  }
  return res.ReadMember(kArcScr, name);
}

int GalleryPages::CountLists() {
  Resources& res = c_.graphics.resources;
  int count = 0;
  for (int i = 0; i < gl::kLists; ++i) {
    const std::string name = Printf(pictures_.list_file, i);
    auto path = res.SafeJoin(res.game_folder(), name);
    // A list found in both places counts once. Enabled offers the tabs 0 to count - 1, so the
    // files have to be numbered from 0 without a gap.
    if ((path && c_.platform.files().Exists(*path)) || res.archive(kArcScr).GetSize(name) >= 0) ++count;
  }
  return count;
}

bool GalleryPages::Seen(const std::string& name) const {
  // The variable's existence is what counts; its value is not looked at.
  return c_.graphics.script.globals.Find(name) != nullptr;
}

bool GalleryPages::CreateSurfaces(const char* last_name) {
  // The chain stops at the first surface that fails, and the release below then goes over all six,
  // whether they were made or not.
  if (CreateSurface(back_, 1280, 720, "Back Surface") &&
      CreateSurface(chips_, gl::kChipWidth, gl::kChipHeight, "Chip Surface") &&
      CreateSurface(sheet_, gl::kSheetWidth, gl::kSheetHeight, Sjis("CGボタン Surface")) &&
      CreateSurface(locked_, gl::kThumbWidth, gl::kThumbHeight, Sjis("CGボタン（非選択）Surface")) &&
      CreateSurface(backup_, 1280, 720, "Backup Surface") && CreateSurface(album_, 1280, 720, last_name))
    return true;
  ReleaseSurfaces();
  return false;
}

void GalleryPages::ReleaseSurfaces() {
  for (CBuffer* b : {&back_, &chips_, &sheet_, &locked_, &backup_, &album_}) b->Release();
}

bool GalleryPages::LoadListPictures() {
  // Both names are built from list_ and page_, so these must be set before the call.
  return LoadScreenPicture(Printf(pictures_.background, list_), back_) && LoadPageSheet();
}

bool GalleryPages::LoadPageSheet() {
  return LoadScreenPicture(Printf(pictures_.sheet, list_, page_), sheet_);
}

bool GalleryPages::LoadFixedPictures() {
  return LoadScreenPicture(pictures_.chips, chips_) && LoadScreenPicture(pictures_.locked, locked_);
}

// A single list shows no tab and a single page no button. With three pages, the page buttons 0 to
// 2 are enabled. Drawing and hit testing both ask here, so what is not drawn cannot be pressed
// either.
bool GalleryPages::Enabled(int element) const {
  if (element >= gl::kFirstTab && element < gl::kFirstTab + gl::kTabs)
    return list_count_ >= 2 && element - gl::kFirstTab < list_count_;
  if (element >= gl::kFirstPageButton && element < gl::kFirstPageButton + gl::kPageButtons)
    return page_count_ >= 2 && element - gl::kFirstPageButton < page_count_;
  if (element == gl::kBack) return true;
  if (element >= gl::kFirstThumb && element <= gl::kLastElement)
    return thumbs_[static_cast<size_t>(element - gl::kFirstThumb)].exists;
  return false;
}

int GalleryPages::HitAt(platform::Point p) const {
  // Elements are tested one at a time, so a disabled one cannot hide an enabled one that overlaps
  // it. Where enabled ones overlap, the lowest number wins.
  for (int i = 0; i <= gl::kLastElement; ++i) {
    if (Enabled(i) && HitTest(gl::kRecords, i, i, p) == i) return i;
  }
  return kNoElement;
}

void GalleryPages::DrawElement(int element, int state) {
  if (element < 0 || element > gl::kLastElement || !Enabled(element)) return;
  const ButtonRecord& r = gl::kRecords[static_cast<size_t>(element)];
  CBuffer& front = Front();
  // The background goes back first, because the chips and the locked picture are blended by alpha
  // and the element's former state would show through them.
  BlitCopy(back_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  if (element >= gl::kFirstThumb) {
    const int slot = element - gl::kFirstThumb;
    const ThumbState& t = thumbs_[static_cast<size_t>(slot)];
    const int dark = state == kPressed ? gl::kDarkPressed
                     : state == kHover ? gl::kDarkHover
                                       : gl::kDarkResting;
    if (t.unlocked) {
      DrawDarkened(sheet_, r.normal_x, r.normal_y, front, r.x, r.y, r.width, r.height, dark, false);
      // The count goes on after the thumbnail, which is drawn opaque and would cover it.
      DrawOverThumb(slot, r.x, r.y);
    } else {
      DrawDarkened(locked_, 0, 0, front, r.x, r.y, r.width, r.height, dark, true);
    }
    return;
  }
  // The current list's tab and the current page's button stay pressed.
  if ((element < gl::kFirstPageButton && element - gl::kFirstTab == list_) ||
      (element >= gl::kFirstPageButton && element < gl::kBack && element - gl::kFirstPageButton == page_))
    state = kPressed;
  const int32_t sx = state == kPressed ? r.pressed_x : state == kHover ? r.hover_x : r.normal_x;
  const int32_t sy = state == kPressed ? r.pressed_y : state == kHover ? r.hover_y : r.normal_y;
  if (InSheet(chips_, sx, sy, r.width, r.height))
    BlitAlpha(chips_, front, r.x, r.y, r.width, r.height, sx, sy);
}

void GalleryPages::DrawPage() {
  CopyScreen(back_, Front());
  // The element in hover_ is drawn lit at once, since Frame redraws nothing while the pointer
  // stays on the same element.
  for (int i = 0; i <= gl::kLastElement; ++i) DrawElement(i, i == hover_ ? kHover : kNormal);
}

void GalleryPages::ScaleInto(const CBuffer& from, int level) {
  const uint8_t* row = c_.host.ScaleRows() + static_cast<size_t>(level) * 256;
  const uint8_t* s = from.Row(0);
  uint8_t* d = Front().Row(0);
  for (size_t i = 0; i < kScreenBytes; ++i) d[i] = row[s[i]];
}

// The page is drawn into the front screen without painting and then moved to backup_, because each
// step overwrites the front screen with a scaled copy. The last step is row 224 at most, so the
// full page is copied back before the final paint.
void GalleryPages::ComposePage() {
  DrawPage();
  if (!c_.persist.no_fade) {
    CopyScreen(Front(), backup_);
    if (!SevenSteps(ModeInput::kSkip, [&](int k) { ScaleInto(backup_, 32 * k); })) return;
    CopyScreen(backup_, Front());
  }
  PaintAll();
}

bool GalleryPages::FadeToBlack(ModeInput cut) {
  if (!c_.persist.no_fade) {
    CopyScreen(Front(), backup_);
    // The level falls from 224 at k = 1 to 32 at k = 7; the black itself comes from the clear
    // below.
    if (!SevenSteps(cut, [&](int k) { ScaleInto(backup_, 32 * (8 - k)); })) return false;
  }
  std::memset(Front().Row(0), 0, kScreenBytes);
  PaintAll();
  return true;
}

// Runs the hover state: it redraws and paints only when the element under the pointer has changed.
// The element left behind goes back to normal before the new one is lit.
void GalleryPages::Frame() {
  const int hit = HitAt(pointer);
  if (hit == hover_) return;
  const int old = previous_;
  hover_ = hit;
  if (old != kNoElement) DrawElement(old, kNormal);
  if (hover_ != kNoElement) DrawElement(hover_, kHover);
  previous_ = hover_;
  PaintAll();
}

// The element stays drawn as pressed on return, so a caller that keeps the page open has to draw
// it again.
bool GalleryPages::Press(int element) {
  DrawElement(element, kPressed);
  PaintAll();
  return WaitRelease(ModeInput::kDecide);
}

bool GalleryPages::DecideOnPage(int on) {
  if (on == kNoElement) {
    WaitRelease(ModeInput::kDecide);
    return true;
  }
  // The comparisons rely on the element order: tabs, page buttons, back, thumbnails. The tab's
  // element number serves directly as the list number, which needs the tabs to start at 0.
  if (on < gl::kFirstPageButton) {
    if (on == list_) {
      WaitRelease(ModeInput::kDecide);
      return true;
    }
    // When the wait ends because the screen is closing, the press still counts as dealt with, so
    // the caller does nothing more.
    if (!Press(on)) return true;
    if (!SwitchList(on)) Fail();
    return true;
  }
  if (on < gl::kBack) {
    const int page = on - gl::kFirstPageButton;
    if (page == page_) {
      WaitRelease(ModeInput::kDecide);
      return true;
    }
    if (!Press(on)) return true;
    if (!SwitchPage(page)) Fail();
    return true;
  }
  return false;
}

bool GalleryPages::SwitchList(int number) {
  if (!LoadList(number)) return true;  // the message said why; the page stays
  list_ = number;
  // The new list may have fewer pages than the old one, so it opens on its first.
  page_ = 0;
  FillPage();
  if (!LoadListPictures()) return false;
  ComposePage();
  return true;
}

bool GalleryPages::SwitchPage(int page) {
  // page_ is set first: FillPage picks the groups by it and LoadPageSheet builds the file name
  // from it. The background belongs to the list and stays loaded.
  page_ = page;
  FillPage();
  if (!LoadPageSheet()) return false;
  ComposePage();
  return true;
}

// ---- the gallery ----------------------------------------------------------------------------

bool CCGMode::LoadList(int number) {
  auto bytes = ReadListFile(number);
  if (!bytes) {
    c_.messages.Show(Caption::kMessage, Sjis("cglist.datのファイルデータ取得に失敗しました。"));
    return false;
  }
  auto list = DecodeCgList(*bytes);
  if (!list) {
    c_.messages.Show(Caption::kMessage, Sjis("cglist.datのファイルデータ取得に失敗しました。\n") +
                                            Printf(pictures_.list_file, number) + ": " + list.error());
    return false;
  }
  // The members change only here, after reading and decoding have both succeeded, so a failed load
  // leaves the current list usable.
  cg_ = std::move(*list);
  thumb_count_ = cg_.groups;
  // Rounds up: 20 groups on pages of nine give (20 + 8) / 9 = 3 pages, 9 groups give one, and none
  // give 0.
  page_count_ = (thumb_count_ + gl::kThumbs - 1) / gl::kThumbs;
  return true;
}

// Counts seen and total pictures for the groups on this page. Places past the last group stay
// cleared, which makes Enabled refuse them.
void CCGMode::FillPage() {
  for (int s = 0; s < gl::kThumbs; ++s) {
    ThumbState& t = thumbs_[static_cast<size_t>(s)];
    t = {};
    const int k = page_ * gl::kThumbs + s;
    if (k >= thumb_count_) continue;
    t.exists = true;
    // The entries of one group must lie next to each other: the loop starts at the group's first
    // entry and stops at the first entry of another.
    const size_t first = cg_.group_starts[static_cast<size_t>(k)];
    const int32_t group = cg_.entries[first].group;
    for (size_t i = first; i < cg_.entries.size() && cg_.entries[i].group == group; ++i) {
      CgEntry& e = cg_.entries[i];
      // The mark is also kept in the entry, where NextSeen reads it, so FillPage has to run before
      // the viewer opens a group of this page.
      e.seen = Seen(e.name) ? 1 : 0;
      t.seen += e.seen;
      ++t.total;
    }
    t.unlocked = t.seen > 0;
  }
}

void CCGMode::DrawOverThumb(int slot, int32_t x, int32_t y) {
  const ThumbState& t = thumbs_[static_cast<size_t>(slot)];
  const std::string text = std::to_string(t.seen) + "/" + std::to_string(t.total);
  const int32_t width = gl::kRecords[static_cast<size_t>(gl::kFirstThumb)].width;
  // Aligned to the right: "3/12" has four characters, so it starts four advances plus the margin
  // left of the thumbnail's right edge. The first thumbnail's width stands for all of them.
  DrawCount(Front(), x + width - gl::kCountAdvance * static_cast<int32_t>(text.size()) - gl::kCountRight,
            y + gl::kCountTop, text);
}

// Opens the gallery, runs its loop through Start and puts the game's picture back. List 0 is read
// before the hook is added, so that failure can return without undoing anything; from then on each
// way out removes the hook.
int CCGMode::Execute() {
  if (close_seen == 1) return -1;
  c_.sound.StopVoice();
  list_count_ = CountLists();
  list_ = 0;
  page_ = 0;
  if (!LoadList(0)) return -1;
  c_.host.AddHook(*this);
  result = -1;
  // The game's picture stays in the window screen; the screen closes back onto it.
  CopyScreen(c_.graphics.screens.window().buffer(), Front());
  if (!CreateSurfaces("Album Backup Surface")) {
    c_.host.RemoveHook(*this);
    return -1;
  }
  // The flag is cleared while the gallery runs its own loop and gets its old value back
  // afterwards.
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  Start();
  ReleaseSurfaces();
  // Drops the last viewer picture, which would otherwise stay in memory as long as this object.
  picture_ = {};
  CopyScreen(c_.graphics.screens.window().buffer(), Front());
  const int r = result;
  result = 0;  // the window shows the game again
  PaintAll();
  result = r;
  c_.host.RemoveHook(*this);
  c_.flags.in_frame = in_frame;
  running = 0;
  return result;
}

// Leaves out the hook, the loop and the painting. After a false return some surfaces may still be
// held, so Release is needed then too.
bool CCGMode::Prepare() {
  list_count_ = CountLists();
  list_ = page_ = 0;
  hover_ = previous_ = kNoElement;
  if (!LoadList(0) || !CreateSurfaces("Album Backup Surface")) return false;
  FillPage();
  return LoadListPictures() && LoadFixedPictures();
}

void CCGMode::Release() {
  ReleaseSurfaces();
}

void CCGMode::Enter() {
  running = 1;
  result = 0;
  hover_ = previous_ = kNoElement;
  // The thumbnails must be filled before ComposePage, which draws only those that exist.
  FillPage();
  if (!LoadListPictures() || !LoadFixedPictures()) {
    Fail();
    return;
  }
  ComposePage();
}

void CCGMode::OnDecide() {
  // The hit is taken afresh from the pointer rather than from hover_, which Frame may not have
  // brought up to date yet. Only enabled elements come back, so a thumbnail here belongs to a real
  // group.
  const int on = HitAt(pointer);
  if (DecideOnPage(on)) return;
  if (on == gl::kBack) {
    if (!Press(on)) return;
    if (!FadeToBlack(ModeInput::kSkip)) return;
    running = 0;
    return;
  }
  if (!Press(on)) return;
  // The viewer copies the front screen to return to it, so the thumbnail must not be left in its
  // pressed state.
  DrawElement(on, kNormal);
  PaintAll();
  RunViewer(on - gl::kFirstThumb);
}

// Cancel closes at once, without the fade to black that the back button has.
void CCGMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  running = 0;
}

// Relies on the seen marks set by FillPage and on the group's entries being adjacent. It gives -1
// when the rest of the group is unseen.
int CCGMode::NextSeen(size_t from, int32_t group) const {
  for (size_t i = from; i < cg_.entries.size() && cg_.entries[i].group == group; ++i)
    if (cg_.entries[i].seen) return static_cast<int>(i);
  return -1;
}

bool CCGMode::LoadViewerPicture(const std::string& name) {
  Resources& res = c_.graphics.resources;
  for (const char* ext : {".bmp", ".abm"}) {
    auto bytes = res.ReadPictureFile(name + ext);
    // Only a file that cannot be read leads on to the next extension; one that is read but does
    // not decode ends the search with false.
    if (!bytes) continue;
    auto decoded = DecodePicture(*bytes);
    // DrawView finds its rows by width and height alone, so a picture with fewer pixels than these
    // call for is refused.
    if (!decoded || decoded->width <= 0 || decoded->height <= 0 ||
        decoded->pixels.size() < static_cast<size_t>(decoded->width) * static_cast<size_t>(decoded->height))
      return false;
    decoded->pixels.resize(static_cast<size_t>(decoded->width) * static_cast<size_t>(decoded->height));
    picture_ = {decoded->width, decoded->height, std::move(decoded->pixels)};
    return true;
  }
  return false;
}

// Composes the view into backup_, not the front screen, so that CrossFade can still take the old
// picture from there. The clear leaves black to the right of and below a picture smaller than the
// screen.
void CCGMode::DrawView() {
  CBuffer& out = backup_;
  std::memset(out.Row(0), 0, kScreenBytes);
  const int32_t w = std::min(picture_.width - view_.x, int32_t{1280});
  const int32_t h = std::min(picture_.height - view_.y, int32_t{720});
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* s = picture_.pixels.data() + static_cast<size_t>(view_.y + y) * picture_.width + view_.x;
    uint32_t* d = out.Row32(y);
    // The alpha byte is forced to 255, whatever the file holds.
    for (int32_t x = 0; x < w; ++x) d[x] = s[x] | 0xFF000000u;
  }
}

void CCGMode::CrossFade(const CBuffer& to) {
  if (!c_.persist.no_fade) {
    CopyScreen(Front(), album_);  // the picture faded from
    const uint8_t* planes = c_.host.MixPlanes();
    const bool open = SevenSteps(ModeInput::kSkip, [&](int k) {
      // Each mixing level is a table of 256 x 256 bytes, indexed by the target byte and then the
      // old one. Step k uses level 32 * k, so step 7 uses 224 and the plain target is copied after
      // the loop.
      const uint8_t* plane = planes + static_cast<size_t>(32 * k) * 65536;
      const uint8_t* t = to.Row(0);
      const uint8_t* f = album_.Row(0);
      uint8_t* o = Front().Row(0);
      // Equal bytes are copied without a lookup, so parts that are the same in both pictures do
      // not change during the fade.
      for (size_t i = 0; i < kScreenBytes; ++i) o[i] = t[i] == f[i] ? t[i] : plane[t[i] * 256 + f[i]];
    });
    if (!open) return;
  }
  CopyScreen(to, Front());
  PaintAll();
}

void CCGMode::RunViewer(int slot) {
  // The slot counts within the page: slot 4 on page 2, with nine to a page, is group 22.
  const int k = page_ * gl::kThumbs + slot;
  if (k >= thumb_count_) return;
  const size_t first = cg_.group_starts[static_cast<size_t>(k)];
  const int32_t group = cg_.entries[first].group;
  int at = NextSeen(first, group);
  if (at < 0) return;  // a locked thumbnail opens nothing
  // The page needs a buffer of its own, since the viewer uses backup_ for the view and album_ for
  // the picture it fades from.
  CBuffer page;
  if (page.Create(CBuffer::kMemory, 720, 1280, nullptr) != CBuffer::kOk) return;
  CopyScreen(Front(), page);  // the page as it was, to come back to
  const bool upward = gl::PansUpward(group);
  bool done = false;
  // One turn of this loop shows one picture; one turn of the inner loop is one pass of the pump
  // with at most one pan step.
  while (!done) {
    if (!LoadViewerPicture(cg_.entries[static_cast<size_t>(at)].name)) {
      Fail();  // a seen picture that cannot be shown ends the screen
      return;
    }
    // The furthest the view can move down: 280 for a picture 1000 high, and 0 for one of 720 or
    // less, which therefore does not pan.
    const int32_t bottom = std::max(0, picture_.height - 720);
    view_ = {0, upward ? bottom : 0};
    view_end_ = {0, upward ? 0 : bottom};
    // With the no-fade setting the picture also appears at the end of its pan straight away.
    if (c_.persist.no_fade) view_ = view_end_;
    DrawView();
    CrossFade(backup_);
    for (;;) {
      if (!Pump()) return;
      if (view_.y != view_end_.y) {
        // The limit makes the last step land exactly on the end, even when the distance is no
        // multiple of the step. Without it the view could pass the end and the pan would never
        // finish.
        view_.y = view_.y < view_end_.y ? std::min(view_.y + gl::kPanStep, view_end_.y)
                                        : std::max(view_.y - gl::kPanStep, view_end_.y);
        DrawView();
        CopyScreen(backup_, Front());
        PaintAll();
      }
      if (Held(ModeInput::kDecide)) {
        if (view_.y != view_end_.y) {  // decide during a pan: straight to its end
          view_ = view_end_;
          DrawView();
          CopyScreen(backup_, Front());
          PaintAll();
          // Waiting for the release keeps the same press from also moving on to the next picture.
          if (!WaitRelease(ModeInput::kDecide)) return;
          continue;
        }
        PaintAll();
        if (!WaitRelease(ModeInput::kDecide)) return;
        // Unseen pictures are passed over, and after the last seen one the viewer closes.
        at = NextSeen(static_cast<size_t>(at) + 1, group);
        if (at < 0) done = true;
        break;
      }
      if (Held(ModeInput::kCancel)) {
        if (!WaitRelease(ModeInput::kCancel)) return;
        done = true;
        break;
      }
    }
  }
  // Both ways of finishing, cancel and the last picture, fade back to the saved page. That copy
  // has the thumbnail at rest, so the page is then drawn again with the hover state.
  CrossFade(page);
  FillPage();
  DrawPage();
  PaintAll();
}

}  // namespace nem
