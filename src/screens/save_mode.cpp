// The save and load screen.
#include "screens/save_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "persist/save_slot.h"
#include "platform/key_codes.h"
#include "platform/present_rect.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "screens/thumbnail.h"
#include "script/script_engine.h"

namespace nem {

namespace {

namespace sl = save_layout;
// Runs the paged slot screen for saving and loading, plus the quick save and quick load that need
// no screen. Execute hooks the messages and keeps the game's picture in secondary_; Enter and the
// frame loop follow, and OnDecide sends a chosen slot to Confirm, whose own loop ends in DoIt,
// where the engine saves or loads. ReadPage fills the slot data that ComposePage and DrawElement
// draw, so it must run first when the page changes. Elements are erased from back_, dialog parts
// from backup_, while capture_ holds the preview and, during a save, the new thumbnail.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
constexpr size_t kThumbPixels = size_t{sl::kThumbWidth} * sl::kThumbHeight;
constexpr int kYes = msg_layout::kYes, kNo = msg_layout::kNo, kBox = msg_layout::kBox;
// The comment: the slot file keeps 31 bytes; the field lets one byte more stand, and cuts a
// longer text to 31.
constexpr size_t kCommentKept = 31, kCommentShown = 32;
// What the edit control holds at most (the first line of it is read).
constexpr size_t kFieldLimit = 1024;
constexpr int kWindowedFieldId = 100, kFullScreenFieldId = 101;

void CopyScreen(const CBuffer& from, CBuffer& to) {
  // Copies a whole 1280 x 720 picture in one block, so both surfaces must have that size; nothing
  // is checked here.
  std::memcpy(to.Row(0), from.Row(0), kScreenBytes);
}

int32_t SrcX(const ButtonRecord& r, int state) {
  return state == 2 ? r.pressed_x : state == 1 ? r.hover_x : r.normal_x;
}
int32_t SrcY(const ButtonRecord& r, int state) {
  return state == 2 ? r.pressed_y : state == 1 ? r.hover_y : r.normal_y;
}

// The slot of a game file name ("file01.dat" ... "file99.dat", "file00.dat", "file101.dat",
// letters in any case), else -1.
int SlotOfFileName(std::string_view name) {
  // Ten or eleven characters leave two or three digits between "file" and ".dat", so stoi below
  // gets neither an empty text nor a number too large.
  if (name.size() < 10 || name.size() > 11) return -1;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  std::string n;
  for (char c : name) n.push_back(lower(c));
  if (!n.starts_with("file") || !n.ends_with(".dat")) return -1;
  const std::string digits = n.substr(4, n.size() - 8);
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return -1;
  const int number = std::stoi(digits);
  // Of the three-digit names only 101 counts, as the quick slot 100; "file100.dat" gives -1.
  if (digits.size() == 3) return number == 101 ? 100 : -1;
  // The numbers run one ahead of the slots and 00 closes the row: file01 is slot 0, file99 slot
  // 98, file00 slot 99.
  return number == 0 ? 99 : number - 1;
}

bool Inside(const ButtonRecord& r, platform::Point p) {
  return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
}

}  // namespace

std::string SaveSlotName(int index) {
  if (index == sl::kQuickIndex) return "QSave:";
  char name[16];
  // Follows the file numbering: index 0 gives "No.01", 98 gives "No.99" and 99 gives "No.00".
  std::snprintf(name, sizeof name, "No.%02d", index == 99 ? 0 : index + 1);
  return name;
}

std::string SaveSlotLabel(int index, bool exists, int64_t mtime) {
  const std::string name = SaveSlotName(index);
  char label[64];
  std::tm local{};
  const std::time_t t = static_cast<std::time_t>(mtime);
  // A time that cannot be converted gets the same dashes as a missing file: index 4 then reads
  // "No.05 ----/--/-- --:--".
  if (exists && localtime_r(&t, &local) != nullptr) {
    std::snprintf(label, sizeof label, "%s %04d/%02d/%02d %02d:%02d", name.c_str(), local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  } else {
    std::snprintf(label, sizeof label, "%s %s", name.c_str(), "----/--/-- --:--");
  }
  return label;
}

void ReadSlotHeader(std::span<const uint8_t> bytes, SaveSlotInfo& info) {
  auto text = [&](size_t offset, size_t length) {
    std::string out;
    // Stops at the first zero byte, at the field's length or at the end of the bytes read, so a
    // file cut short gives shorter or empty texts.
    for (size_t i = offset; i < std::min(bytes.size(), offset + length) && bytes[i] != 0; ++i)
      out.push_back(static_cast<char>(bytes[i]));
    return out;
  };
  info.memo = text(16, 64);
  info.comment = text(80, kCommentKept);  // byte 31 of the field counts as zero
}

bool SjisEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // The second byte of a double-byte character can have the value of an ASCII letter, so pairs
    // must match exactly: 0x83 0x41 and 0x83 0x61 are different characters, though folding would
    // make them equal.
    if (IsSjisLead(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

CSaveMode::CSaveMode(ModeContext& context)
    : IProgMode(context), fields_{{{context.platform, kFieldLimit}, {context.platform, kFieldLimit}}} {
  // Both fields are made once and kept hidden: the windowed one over the comment rectangle, the
  // full-screen one where the scaled picture puts that rectangle on the desktop.
  fields_[0].Create(sl::kFieldX, sl::kFieldY, sl::kFieldWidth, sl::kFieldHeight);
  const platform::DesktopInfo desktop = context.platform.display().Desktop();
  const platform::PresentRect r = platform::ScaledPresentRect(desktop.width, desktop.height);
  const platform::Point a = platform::PictureToArea(r, {sl::kFieldX, sl::kFieldY});
  // Both corners are mapped and the size is their difference, so the field scales with the
  // picture; r.left and r.top then move it to the picture's place on the desktop.
  const platform::Point b =
      platform::PictureToArea(r, {sl::kFieldX + sl::kFieldWidth, sl::kFieldY + sl::kFieldHeight});
  fields_[1].Create(a.x + r.left, a.y + r.top, b.x - a.x, b.y - a.y);
  (void)kWindowedFieldId, (void)kFullScreenFieldId;
}

std::string CSaveMode::SaveFolder() const {
  return c_.graphics.resources.game_folder() + "save";
}

// ---- entering and leaving ---------------------------------------------------------------------

bool CSaveMode::CreateSurfaces() {
  // The chain stops at the first failure, for which CreateSurface has already shown its message;
  // Prepare then releases whatever was made.
  return CreateSurface(secondary_, 1280, 720, "Mode Surface") &&
         CreateSurface(back_, 1280, 720, "Back Surface") &&
         CreateSurface(chips_, sl::kSheetWidth, sl::kSheetHeight, "Chip Surface") &&
         CreateSurface(yes_no_, sl::kDialogSheetWidth, sl::kDialogSheetHeight, "YesNo Surface") &&
         CreateSurface(capture_, sl::kThumbWidth, sl::kThumbHeight, "Capture Surface") &&
         CreateSurface(backup_, 1280, 720, "Backup Surface");
}

void CSaveMode::ReleaseSurfaces() {
  secondary_.Release();
  back_.Release();
  chips_.Release();
  yes_no_.Release();
  capture_.Release();
  backup_.Release();
}

bool CSaveMode::Prepare(int kind) {
  kind_ = std::clamp(kind, 0, 1);
  if (!CreateSurfaces()) {
    ReleaseSurfaces();
    return false;
  }
  // Must happen before Enter draws anything. This copy is put back when the screen is left, and
  // the thumbnail of a save is reduced from it.
  CopyScreen(Front(), secondary_);
  return true;
}

void CSaveMode::Finish() {
  HideFields();
  ReleaseSurfaces();
  running = 0;
}

int CSaveMode::Execute(int kind) {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  result = -1;
  if (!Prepare(kind)) {
    c_.host.RemoveHook(*this);
    return -1;
  }
  // Cleared only for the run and put back at the end; the failing return above comes before the
  // change and has nothing to restore.
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  Start();
  HideFields();
  if (kind_ == kLoad && result > 0) {
    // The loaded game draws its own picture (the load fade); the screen's picture stays until then.
    c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
    c_.flags.SetSaveLoadAllowed(1);
  } else {
    // Brings back the picture from before the screen. After a close request result is -1 and
    // PaintAll leaves the window alone.
    CopyScreen(secondary_, Front());
    PaintAll();
  }
  // Releases secondary_ with the other surfaces, so it has to come after the copy above.
  Finish();
  c_.host.RemoveHook(*this);
  c_.flags.in_frame = in_frame;
  return result;
}

void CSaveMode::Enter() {
  running = 1;
  // Zero means left without saving or loading. It must replace the -1 from Execute, because Paint
  // shows nothing while result is -1.
  result = 0;
  page_ = 0;
  hover_ = previous_ = newest_ = dialog_hover_ = dialog_previous_ = kNoElement;
  dialog_result_ = 0;
  enter_pressed_ = false;
  FindNewest();
  // The screen opens on the page of the newest save: slot 37 gives page 3. This has to precede
  // ReadPage, which reads the slots of page_.
  if (newest_ != kNoElement) page_ = newest_ / 10;
  ReadPage();
  const sl::Kind& k = sl::kKinds[static_cast<size_t>(kind_)];
  if (!LoadScreenPicture(k.background, back_) || !LoadScreenPicture(k.chips, chips_) ||
      !LoadScreenPicture(k.dialog, yes_no_)) {
    // The loop ends at its first Pump and Execute returns -1; nothing of this screen has been
    // drawn yet.
    result = -1;
    running = 0;
    return;
  }
  ComposePage();
}

// ---- slot information -------------------------------------------------------------------------

void CSaveMode::FindNewest() {
  newest_ = kNoElement;
  std::array<int64_t, 100> times{};
  std::array<bool, 100> seen{};
  for (const platform::DirEntry& e : c_.platform.files().List(SaveFolder())) {
    const int i = SlotOfFileName(e.name);
    // The quick slot is number 100, so it is left out here: it never gets the newest badge, and
    // the arrays have no place for it.
    if (e.is_directory || i < 0 || i >= 100) continue;
    times[static_cast<size_t>(i)] = e.mtime;
    seen[static_cast<size_t>(i)] = true;
  }
  // The latest write wins; of equal times the first slot.
  int64_t best = 0;
  for (int i = 0; i < 100; ++i) {
    // The first file found is taken whatever its time, even zero or negative; later ones must be
    // strictly newer.
    if (seen[static_cast<size_t>(i)] && (newest_ == kNoElement || times[static_cast<size_t>(i)] > best)) {
      newest_ = i;
      best = times[static_cast<size_t>(i)];
    }
  }
}

void CSaveMode::ReadSlot(int index, SaveSlotInfo& info, std::vector<uint32_t>& thumbnail) {
  info = SaveSlotInfo{};
  thumbnail.clear();
  const auto names = SlotFiles(index);
  // Without file names the slot stays fully empty, label included.
  if (!names) return;
  platform::Files& files = c_.platform.files();
  const std::string folder = SaveFolder();
  if (auto file = files.Open(folder + "/" + names->data, platform::OpenMode::kRead)) {
    // Opening the data file is enough to count as existing; a header that is short or unreadable
    // only leaves the texts empty.
    info.exists = true;
    std::array<uint8_t, 112> header{};
    const int64_t n = file->Read(header.data(), header.size());
    // A negative count from a failed read becomes zero bytes.
    ReadSlotHeader(std::span(header.data(), static_cast<size_t>(std::max<int64_t>(n, 0))), info);
    // Taken from the folder listing, so ReadPage has to fill mtimes_ before it calls this.
    info.mtime = mtimes_[static_cast<size_t>(index)];
  }
  info.label = SaveSlotLabel(index, info.exists, info.mtime);
  // A thumbnail of any other size than the preview's is damaged: the slot shows the blank one.
  if (auto file = files.Open(folder + "/" + names->thumbnail, platform::OpenMode::kRead)) {
    // The file is bare pixels with no header: 560 * 315 * 4 = 705600 bytes.
    if (file->Size() == kThumbPixels * 4) {
      thumbnail.resize(kThumbPixels);
      if (file->Read(thumbnail.data(), kThumbPixels * 4) != static_cast<int64_t>(kThumbPixels * 4))
        thumbnail.clear();
    }
  }
}

void CSaveMode::ReadPage() {
  // Without the reset, a file deleted since the last reading would leave its old time behind.
  mtimes_.fill(0);
  for (const platform::DirEntry& e : c_.platform.files().List(SaveFolder())) {
    const int i = SlotOfFileName(e.name);
    // Unlike in FindNewest, index 100 is accepted here, because the quick slot's label needs its
    // time too.
    if (!e.is_directory && i >= 0) mtimes_[static_cast<size_t>(i)] = e.mtime;
  }
  for (int k = 0; k < 10; ++k)
    ReadSlot(page_ * 10 + k, slots_[static_cast<size_t>(k)], thumbnails_[static_cast<size_t>(k)]);
  ReadSlot(sl::kQuickIndex, quick_, quick_thumbnail_);
}

const SaveSlotInfo& CSaveMode::InfoOf(int element) const {
  // The element must be one of the ten slots or kQuick; another number would index outside slots_.
  return element == sl::kQuick ? quick_ : slots_[static_cast<size_t>(element)];
}

const std::vector<uint32_t>& CSaveMode::Thumbnail(int index) const {
  if (index == sl::kQuickIndex) return quick_thumbnail_;
  // Takes a slot number, not an element, and keeps only its last digit: 37 reads entry 7. The
  // answer is right only for slots of the page last read.
  return thumbnails_[static_cast<size_t>(index % 10)];
}

// ---- drawing ----------------------------------------------------------------------------------

void CSaveMode::DrawSlotText(int element) {
  const ButtonRecord& r = sl::kRecords[static_cast<size_t>(element)];
  const SaveSlotInfo& info = InfoOf(element);
  CBuffer& front = Front();
  ITextSystem& text = c_.graphics.text;
  text.DrawScreenText(front, r.x + sl::kLabelX, r.y + sl::kLabelY, info.label, sl::kTextSize,
                      sl::kTextColour);
  if (info.exists)
    text.DrawScreenText(front, r.x + sl::kCommentX, r.y + sl::kCommentY, info.comment, sl::kTextSize,
                        sl::kTextColour);
  // newest_ counts over all pages, hence the conversion. When there is no newest save it is 255,
  // which no slot on the pages can equal.
  if (element != sl::kQuick && page_ * 10 + element == newest_) {
    const ButtonRecord& b = sl::kRecords[sl::kBadge];
    // The badge record holds an offset from the slot: for the third slot at (664, 216) it lands at
    // (1169, 219).
    BlitAlpha(chips_, front, r.x + b.x, r.y + b.y, b.width, b.height, b.normal_x, b.normal_y);
  }
}

void CSaveMode::FillCapture(int index) {
  const std::vector<uint32_t>& t = Thumbnail(index);
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  // A slot without a usable thumbnail has an empty vector and gets the background's own preview
  // area instead. capture_ is filled in both cases because Confirm draws the preview from it after
  // the dialog.
  if (t.size() == kThumbPixels) {
    for (int32_t y = 0; y < sl::kThumbHeight; ++y)
      std::memcpy(capture_.Row32(y), t.data() + static_cast<size_t>(y) * sl::kThumbWidth,
                  static_cast<size_t>(sl::kThumbWidth) * 4);
  } else {
    BlitCopy(back_, capture_, 0, 0, p.width, p.height, p.x, p.y);
  }
}

void CSaveMode::ShowPreview(int index) {
  FillCapture(index);
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  BlitCopy(capture_, Front(), p.x, p.y, p.width, p.height, 0, 0);
}

void CSaveMode::ShowBlankPreview() {
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  BlitCopy(back_, capture_, 0, 0, p.width, p.height, p.x, p.y);
  BlitCopy(capture_, Front(), p.x, p.y, p.width, p.height, 0, 0);
}

void CSaveMode::DrawElement(int element, int state) {
  if (element < 0 || element >= static_cast<int>(sl::kRecords.size()) || element == sl::kBadge ||
      element == sl::kPreview)
    return;
  const ButtonRecord& r = sl::kRecords[static_cast<size_t>(element)];
  CBuffer& front = Front();
  // The background goes first, since the chips are blended with alpha and would otherwise mix with
  // the state drawn before.
  BlitCopy(back_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  BlitAlpha(chips_, front, r.x, r.y, r.width, r.height, SrcX(r, state), SrcY(r, state));
  if (state == kHover) {
    if (IsSlot(element)) ShowPreview(page_ * 10 + element);
    if (element == sl::kQuick) ShowPreview(sl::kQuickIndex);
  }
  if (IsSlot(element) || element == sl::kQuick) DrawSlotText(element);
  // The button of the open page gets the pressed picture on top in every state, so it stays marked
  // when the pointer leaves it.
  if (element == sl::kFirstPage + page_) {
    BlitAlpha(chips_, front, r.x, r.y, r.width, r.height, r.pressed_x, r.pressed_y);
  }
}

void CSaveMode::ComposePage() {
  CopyScreen(back_, Front());
  for (int k = sl::kFirstSlot; k <= sl::kLastSlot; ++k) DrawElement(k, kNormal);
  for (int p = sl::kFirstPage; p <= sl::kLastPage; ++p) DrawElement(p, kNormal);
  DrawElement(sl::kBack, kNormal);
  if (kind_ == kLoad) DrawElement(sl::kQuick, kNormal);
  // After a save the pointer's slot is still in hover_, so its new thumbnail appears at once;
  // after a page change hover_ is a page button and the preview is blank.
  if (IsSlot(hover_)) {
    ShowPreview(page_ * 10 + hover_);
  } else {
    ShowBlankPreview();
  }
  PaintAll();
}

void CSaveMode::ShowPage(int page) {
  // Set before ReadPage and ComposePage, as both work from page_.
  page_ = std::clamp(page, 0, sl::kPages - 1);
  ReadPage();
  ComposePage();
}

// ---- the page screen --------------------------------------------------------------------------

void CSaveMode::Frame() {
  int hit = HitTest(sl::kRecords, sl::kFirstSlot, sl::kBack, pointer);
  // The quick slot is tested apart because the badge and preview records lie between it and kBack
  // and must not count as hits. The save screen has no quick slot.
  if (kind_ == kLoad && HitTest(sl::kRecords, sl::kQuick, sl::kQuick, pointer) == sl::kQuick)
    hit = sl::kQuick;
  if (hit == hover_) return;
  if (previous_ != kNoElement) DrawElement(previous_, kNormal);
  hover_ = hit;
  if (hover_ != kNoElement) {
    DrawElement(hover_, kHover);
  } else if (previous_ != kNoElement) {
    // The preview is blanked only when the pointer leaves for empty ground; going from a slot to a
    // page button or Back leaves the last preview standing.
    ShowBlankPreview();
  }
  previous_ = hover_;
  PaintAll();
}

void CSaveMode::OnDecide() {
  // The press acts on what lies under the pointer now, even when the pointer moved onto it in
  // the same pass (the hover found by the frame is from the pass before).
  Frame();
  // The target is fixed here, so moving the pointer while the button is held does not change what
  // the press does.
  const int e = hover_;
  // Shows the pressed picture and waits for the release. A false result means the screen is
  // ending, and the callers then do nothing further with the press.
  auto press = [&] {
    DrawElement(e, kPressed);
    PaintAll();
    return WaitRelease(ModeInput::kDecide);
  };
  if (IsSlot(e) && kind_ == kSave) {
    if (press()) {
      PlaySystemVoice(sl::kSaveChosenVoice);
      // The save screen stays open after a successful save; result keeps that slot's number until
      // the screen is left or another save replaces it.
      Confirm(page_ * 10 + e);
      DrawElement(e, kNormal);
      PaintAll();
    }
  } else if ((IsSlot(e) || e == sl::kQuick) && kind_ == kLoad) {
    // An empty slot gives no reaction on the load screen, not even the pressed picture.
    if (InfoOf(e).exists && press()) {
      PlaySystemVoice(sl::kLoadChosenVoice);
      if (Confirm(IndexOf(e)) == 1) {
        running = 0;
        return;  // the loaded game's picture is left alone
      }
      DrawElement(e, kNormal);
      PaintAll();
    }
  } else if (e >= sl::kFirstPage && e <= sl::kLastPage) {
    if (press()) ShowPage(e - sl::kFirstPage);
  } else if (e == sl::kBack) {
    if (press()) running = 0;
  }
  PaintAll();
  WaitRelease(ModeInput::kDecide);
}

void CSaveMode::OnCancel() {
  WaitRelease(ModeInput::kCancel);
  running = 0;
  // With running at 0 Pump would report the end at once, so the engine's pump is called directly
  // until the key is up or the program is ending.
  while (Held(ModeInput::kCancel) && c_.loop.PumpMessage()) {
  }
}

int SaveNavigationTarget(int from, ModeInput key, int page, bool load_screen) {
  const int page_button = sl::kFirstPage + page;
  const bool slot = from >= sl::kFirstSlot && from <= sl::kLastSlot;
  const bool page_row = from >= sl::kFirstPage && from <= sl::kLastPage;
  const bool back = from == sl::kBack, quick = from == sl::kQuick;
  if (!slot && !page_row && !back && !quick) return sl::kFirstSlot;  // from anywhere else
  switch (key) {
    case ModeInput::kUp:
      // Up from the first slot goes to the button of the open page, not the nearest one: on page 3
      // that is element 13. From the quick slot it goes there too.
      if (from == sl::kFirstSlot || quick) return page_button;
      if (slot) return from - 1;
      return back ? sl::kLastSlot : from;
    case ModeInput::kDown:
      if (slot) return from == sl::kLastSlot ? sl::kBack : from + 1;
      return page_row ? sl::kFirstSlot : from;
    case ModeInput::kLeft:
      // Left reaches the quick slot from any slot row, but Right from there leads to the first
      // slot, not back to the row it came from.
      if (slot) return load_screen ? sl::kQuick : from;
      // The page row does not wrap: Left on element 10 stays on 10, as Right does on 19.
      return page_row ? std::max(from - 1, sl::kFirstPage) : from;
    case ModeInput::kRight:
      if (quick) return sl::kFirstSlot;
      return page_row ? std::min(from + 1, sl::kLastPage) : from;
    default:
      return from;
  }
}

void CSaveMode::Navigate(ModeInput key) {
  // Waiting for the release makes one press move one step, however long the key is held.
  if (!WaitRelease(key)) return;
  const int to = SaveNavigationTarget(hover_, key, page_, kind_ == kLoad);
  // Only the pointer moves. The next Frame finds the new element by its hit test and redraws, so
  // keyboard and mouse share one path.
  if (to != hover_) WarpTo(sl::kRecords[static_cast<size_t>(to)]);
}

// ---- the confirmation dialog ------------------------------------------------------------------

int CSaveMode::Confirm(int index) {
  CBuffer& front = Front();
  // Taken before the dialog is drawn: the buttons are erased from this copy, and the closing
  // dialog is wiped with it.
  CopyScreen(front, backup_);
  dialog_hover_ = dialog_previous_ = kNoElement;
  dialog_result_ = 0;
  enter_pressed_ = false;
  for (const ButtonRecord& r : sl::kDialog)
    BlitAlpha(yes_no_, front, r.x, r.y, r.width, r.height, r.normal_x, r.normal_y);
  PaintAll();
  GlideTo(sl::kDialog[kYes]);
  if (kind_ == kSave) {
    // field_shown_ is still false during this pump, so the message it handles cannot change the
    // field that is about to open.
    Pump();
    const SaveSlotInfo& info = slots_[static_cast<size_t>(index % 10)];
    const std::string& memo = c_.graphics.script.memo_text;
    // A comment that is empty or merely repeats the slot's old memo, letter case aside, gives way
    // to the memo of the current scene; one that differs from it is offered again.
    ShowField(info.comment.empty() || SjisEqualsNoCase(info.comment, info.memo) ? memo : info.comment);
    PaintAll();
  }
  static constexpr ModeInput kOrder[] = {ModeInput::kDecide, ModeInput::kCancel, ModeInput::kUp,
                                         ModeInput::kDown,   ModeInput::kLeft,   ModeInput::kRight};
  // When the window closes the loop can end with dialog_result_ still 0, which callers treat as
  // neither Yes nor No.
  while (Pump() && dialog_result_ == 0) {
    DialogFrame();
    if (field_shown_ && !field().composition().empty()) {
      // The input method owns the keys while it composes: only their release is waited for.
      for (ModeInput input : {ModeInput::kDecide, ModeInput::kCancel, ModeInput::kUp, ModeInput::kDown,
                              ModeInput::kLeft, ModeInput::kRight, ModeInput::kSkip})
        if (!WaitRelease(input)) break;
      pointer = c_.host.Cursor();
      continue;
    }
    const ModeInput* held = std::ranges::find_if(kOrder, [&](ModeInput input) { return Held(input); });
    // The pointer as the input manager saw it with the press (as the frame loop reads it).
    pointer = c_.host.Cursor();
    if (held == std::end(kOrder)) continue;
    if (*held == ModeInput::kDecide) {
      DialogDecide(index);
    } else if (*held == ModeInput::kCancel) {
      DialogCancel();
    } else {
      DialogArrow(*held);
    }
  }
  // Returns before anything is restored, because backup_ would cover the picture of the game just
  // loaded.
  if (kind_ == kLoad && dialog_result_ == 1) return 1;
  HideFields();
  CopyScreen(backup_, front);
  // The saved slot has a new time, comment and thumbnail on disk, so the page is read again before
  // it is drawn.
  if (dialog_result_ == 1) {
    ReadPage();
    ComposePage();
  }
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  BlitCopy(capture_, Front(), p.x, p.y, p.width, p.height, 0, 0);
  PaintAll();
  return dialog_result_;
}

void CSaveMode::DrawDialogElement(int element, int state) {
  if (element != kYes && element != kNo) return;
  const ButtonRecord& r = sl::kDialog[static_cast<size_t>(element)];
  const ButtonRecord& box = sl::kDialog[kBox];
  CBuffer& front = Front();
  BlitCopy(backup_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  // The button's part of the box is redrawn between the screen and the button, as the button is
  // blended with alpha. Subtracting the box's corner turns the screen place into a place in the
  // sheet.
  BlitAlpha(yes_no_, front, r.x, r.y, r.width, r.height, r.x - box.x, r.y - box.y);
  BlitAlpha(yes_no_, front, r.x, r.y, r.width, r.height, SrcX(r, state), SrcY(r, state));
}

void CSaveMode::DialogFrame() {
  const int hit = HitTest(sl::kDialog, kYes, kNo, pointer);
  const bool changed = hit != dialog_hover_;
  if (changed) {
    if (dialog_previous_ != kNoElement) DrawDialogElement(dialog_previous_, kNormal);
    dialog_hover_ = hit;
    if (dialog_hover_ != kNoElement) DrawDialogElement(dialog_hover_, kHover);
    dialog_previous_ = dialog_hover_;
  }
  // Message handling only sets the flag; the field is drawn here, so several changes cost one
  // drawing.
  if (field_dirty_) DrawField();
  if (changed || field_dirty_) PaintAll();
  field_dirty_ = false;
}

void CSaveMode::DialogDecide(int index) {
  // Updates the hover first, so the press acts on what lies under the pointer now, as in OnDecide.
  DialogFrame();
  bool pressed_drawn = false;
  if (FieldFocused()) {
    // The messages of the press are handled meanwhile: a click elsewhere takes the focus from
    // the field (and then acts like any press), Enter in the field sets its flag.
    WaitRelease(ModeInput::kDecide);
    DialogFrame();
    if (field_focus_) {
      // Enter in the field saves only with the pointer on Yes.
      if (!enter_pressed_ || dialog_hover_ != kYes) return;
      enter_pressed_ = false;
    }
  } else if (dialog_hover_ == kYes || dialog_hover_ == kNo) {
    DrawDialogElement(dialog_hover_, kPressed);
    PaintAll();
    pressed_drawn = true;
  }
  // Fixed before the wait: letting go over the other button still counts for the one pressed.
  const int on = dialog_hover_;
  if (!WaitRelease(ModeInput::kDecide)) return;
  if (on == kYes) {
    if (DoIt(index)) {
      // Set by hand because ReadPage does not look for the newest save. The quick slot never
      // carries the badge.
      if (index != sl::kQuickIndex) newest_ = index;
      dialog_result_ = 1;
    } else {
      // The dialog stays; the preview goes back to what the slot had.
      FillCapture(index);
      DrawDialogElement(on, kHover);
      PaintAll();
    }
  } else if (on == kNo) {
    dialog_result_ = 2;
  } else if (pressed_drawn) {
    DrawDialogElement(on, kHover);
    PaintAll();
  }
  WaitRelease(ModeInput::kDecide);
}

void CSaveMode::DialogCancel() {
  // While the field has the focus cancel does not close the dialog; Tab or a click outside the
  // field gives the focus up first.
  if (FieldFocused()) return;
  WaitRelease(ModeInput::kCancel);
  dialog_result_ = 2;
  WaitRelease(ModeInput::kCancel);
}

void CSaveMode::DialogArrow(ModeInput key) {
  if (!WaitRelease(key)) return;
  if (key == ModeInput::kLeft && dialog_hover_ == kNo) {
    WarpTo(sl::kDialog[kYes]);
  } else if (key == ModeInput::kRight && dialog_hover_ != kNo) {
    // Right goes to No from Yes and from empty ground. With the pointer on neither button the
    // branch below does the same for the other arrows, so no arrow lands on Yes unasked.
    WarpTo(sl::kDialog[kNo]);
  } else if (dialog_hover_ != kYes && dialog_hover_ != kNo) {
    WarpTo(sl::kDialog[kNo]);
  }
}

bool CSaveMode::DoIt(int index) {
  if (kind_ == kLoad) {
    // The load screen's picture stays on the window screen until the loaded game draws.
    CopyScreen(Front(), c_.graphics.screens.window().buffer());
    const int loaded = c_.loop.LoadGame(index, 0);
    // Slots are reported one higher, so that slot 0 gives 1 and differs from the 0 of leaving;
    // Execute relies on result > 0 to recognise a load.
    if (loaded == 1) result = index == sl::kQuickIndex ? 101 : index + 1;
    return loaded == 1;
  }
  PlaySystemVoice(sl::kSavingVoice);
  std::string comment = field().text().substr(0, kFieldLimit);
  if (const size_t line_end = comment.find_first_of("\r\n"); line_end != std::string::npos)
    comment.resize(line_end);
  // Reduced from the picture kept before the screen opened, since the front screen now shows the
  // dialog. This overwrites the preview in capture_, which DialogDecide refills when the save
  // fails.
  ReduceToThumbnail(secondary_, capture_);
  const int saved = c_.loop.SaveGame(index, ThumbnailPixels(capture_), comment);
  if (saved == 1) result = index + 1;
  return saved == 1;
}

// ---- the comment field ------------------------------------------------------------------------

void CSaveMode::ShowField(const std::string& text) {
  field_index_ = display_mode_ == 1 ? 1 : 0;
  CEditField& f = fields_[field_index_];
  f.Show(true);
  f.SetText(text.size() > kCommentShown ? text.substr(0, kCommentKept) : text);
  // The whole text starts selected, so the first typed character replaces it.
  select_all_ = true;
  field_focus_ = true;
  field_shown_ = true;
  DrawField();
}

void CSaveMode::HideFields() {
  for (CEditField& f : fields_) f.Show(false);
  // OnMessage and DrawField test this flag, so from here on keys no longer reach the field and it
  // is not drawn.
  field_shown_ = false;
  field_focus_ = false;
  select_all_ = false;
}

void CSaveMode::DrawField() {
  if (!field_shown_) return;
  CBuffer& front = Front();
  const CEditField& f = field();
  // A light field with a dark border; selected text white on blue, else dark; the composition
  // of the input method after the text, underlined.
  const uint32_t border = 0xFF404040, fill = 0xFFFFFFFF, selection = 0xFF0078D7;
  for (int32_t y = 0; y < sl::kFieldHeight; ++y)
    for (int32_t x = 0; x < sl::kFieldWidth; ++x) {
      const bool edge = y == 0 || x == 0 || y == sl::kFieldHeight - 1 || x == sl::kFieldWidth - 1;
      front.At(sl::kFieldX + x, sl::kFieldY + y) = edge ? border : fill;
    }
  ITextSystem& text = c_.graphics.text;
  const int32_t size = 16;
  if (select_all_ && !f.text().empty()) {
    // Widths are reckoned at 9 pixels per byte, a double-byte character counting twice: 10 bytes
    // give 92 pixels. The cap of 502 keeps the bar inside the border.
    const int32_t w =
        std::min<int32_t>(static_cast<int32_t>(f.text().size()) * (size / 2 + 1) + 2, sl::kFieldWidth - 10);
    for (int32_t y = sl::kFieldTextY - 2; y < sl::kFieldTextY + size + 2; ++y)
      for (int32_t x = sl::kFieldTextX - 1; x < sl::kFieldTextX - 1 + w; ++x) front.At(x, y) = selection;
    text.DrawScreenText(front, sl::kFieldTextX, sl::kFieldTextY, f.text(), size, 0xFFFFFF);
  } else {
    text.DrawScreenText(front, sl::kFieldTextX, sl::kFieldTextY, f.text(), size, 0x202020);
  }
  if (!f.composition().empty()) {
    // The composition arrives as UTF-8, while the field's text is handled as Shift-JIS bytes,
    // which the width reckoning below counts.
    const std::string composing = Utf8ToSjis(f.composition());
    // Starts where the text ends by the same 9-pixel reckoning: after 4 bytes at 392 + 36 = 428.
    const int32_t x0 = sl::kFieldTextX + static_cast<int32_t>(f.text().size()) * (size / 2 + 1);
    text.DrawScreenText(front, x0, sl::kFieldTextY, composing, size, 0x202020);
    // The underline stops at x = 894, inside the border; when the text already reaches past it,
    // the loop draws nothing.
    const int32_t x1 = std::min(x0 + static_cast<int32_t>(composing.size()) * (size / 2 + 1),
                                sl::kFieldX + sl::kFieldWidth - 2);
    for (int32_t x = x0; x < x1; ++x) front.At(x, sl::kFieldTextY + size + 1) = border;
  }
}

void CSaveMode::DisplayModeChanged(int mode) {
  display_mode_ = mode;
  const size_t wanted = mode == 1 ? 1 : 0;
  // With no field open, or the right one already in use, noting the index is enough; otherwise the
  // text has to move to the other control.
  if (!field_shown_ || wanted == field_index_) {
    field_index_ = wanted;
    return;
  }
  const std::string text = fields_[field_index_].text();
  fields_[field_index_].Show(false);
  field_index_ = wanted;
  fields_[field_index_].Show(true);
  fields_[field_index_].SetText(text);
  select_all_ = true;
  field_focus_ = true;
  // The drawing is left to the next DialogFrame, which also paints the window.
  field_dirty_ = true;
}

intptr_t CSaveMode::OnMessage(const platform::Message& message) {
  using platform::MsgType;
  if (field_shown_) {
    CEditField& f = fields_[field_index_];
    if (message.type == MsgType::kKeyDown && message.code == platform::keycode::kTab) {
      // Tab switches the focus between field and buttons on the save screen; on the load screen it
      // can only clear it.
      field_focus_ = kind_ == kSave && !field_focus_;
    } else if (message.type == MsgType::kKeyDown && message.code == platform::keycode::kReturn &&
               field_focus_) {
      // Only noted here; DialogDecide checks it together with the pointer's place and clears it
      // once used.
      enter_pressed_ = true;
    } else if (message.type == MsgType::kMouseDown) {
      // A click gives the focus to what it lands on: the field, or the screen around it.
      platform::Point p{message.x, message.y};
      c_.loop.ClientToGame(p);
      // One is taken off each size because Inside counts both edges: columns 384 to 895 are then
      // exactly the field's 512.
      const ButtonRecord field{
          sl::kFieldX, sl::kFieldY, sl::kFieldWidth - 1, sl::kFieldHeight - 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      field_focus_ = Inside(field, p);
    } else if (field_focus_) {
      const bool typing =
          message.type == MsgType::kTextInput ||
          (message.type == MsgType::kKeyDown && message.code == platform::keycode::kBackspace);
      if (typing && select_all_) {
        // Typing over the selection replaces it; Backspace just removes it.
        f.SetText("");
        select_all_ = false;
        field_dirty_ = true;
        // Backspace has done its work by clearing the selection and must not reach the field as
        // well; typed text goes on to be inserted into the emptied field.
        if (message.type == MsgType::kKeyDown) return IProgMode::OnMessage(message);
      }
      if (f.OnMessage(message) != 0) {
        // Checked after every change the field accepts: a text of 33 bytes is cut back to 31, one
        // of 32 stands.
        if (f.text().size() > kCommentShown) {
          const std::string kept = f.text().substr(0, kCommentKept);
          f.SetText(kept);
        }
        field_dirty_ = true;
      }
    }
  }
  // Messages are passed on even when the field used them, so paint and close requests work while
  // the dialog is open.
  return IProgMode::OnMessage(message);
}

// ---- quick save and quick load ----------------------------------------------------------------

int CSaveMode::QuickSave() {
  if (!c_.flags.save_allowed) return 0;
  // A buffer of its own, because capture_ exists only while the screen is running.
  CBuffer thumbnail;
  if (thumbnail.Create(CBuffer::kMemory, kThumbnailHeight, kThumbnailWidth, nullptr) != CBuffer::kOk) {
    c_.messages.Show(Caption::kMessage, Sjis("Capture Surface の作成に失敗しました。"));
    return 0;
  }
  // No screen of this class lies over the game here, so the front screen itself is the source.
  ReduceToThumbnail(std::as_const(c_.graphics.screens).front().buffer(), thumbnail);
  const int saved = c_.loop.SaveGame(sl::kQuickIndex, ThumbnailPixels(thumbnail), {});
  // The same number the load screen reports for the quick slot. On failure result is left alone
  // and only the returned value tells.
  if (saved == 1) result = 101;
  return saved;
}

int CSaveMode::QuickLoad() {
  if (!c_.flags.load_allowed) return 0;
  const int loaded = c_.loop.LoadGame(sl::kQuickIndex, 1);
  if (loaded == 1) result = 101;
  return loaded;
}

}  // namespace nem
