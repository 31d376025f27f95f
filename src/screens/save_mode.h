// The save and load screen: 100 slots on ten pages with their write times, comments and a
// preview of the thumbnail under the pointer; the newest slot badged; a yes/no dialog before
// saving (with the comment field) or loading; on the load screen the quick slot too. Quick save
// and quick load without the screen live here as well, with the same thumbnail.
//
// Result of Execute: 0 left without saving or loading, i + 1 slot i was saved or loaded, 101 the
// quick slot was loaded, -1 a picture or surface failed or the window closed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "screens/edit_field.h"
#include "screens/prog_mode.h"
#include "screens/save_layout.h"

namespace nem {

// What the screen shows of one slot.
struct SaveSlotInfo {
  std::string label;    // "No.01 2026/12/18 19:20", or the dashed time for a missing file
  std::string memo;     // the scene memo kept in the file (Shift-JIS)
  std::string comment;  // the player's comment (Shift-JIS, at most 31 bytes)
  bool exists = false;
  int64_t mtime = 0;  // seconds since the epoch
};

// The slot's label without the time: "No.01" ... "No.99", "No.00" for index 99, "QSave:" for the
// quick slot (index 100).
std::string SaveSlotName(int index);
// The label line with the local write time, or the dashed time when `exists` is false.
std::string SaveSlotLabel(int index, bool exists, int64_t mtime);
// The slot fields of a slot file's first bytes: the memo at byte 16 and the comment (32 bytes,
// the last forced to zero) at byte 80; what the bytes do not hold stays empty.
void ReadSlotHeader(std::span<const uint8_t> bytes, SaveSlotInfo& info);
// Equal without regard to the case of single-byte letters (double-byte characters compared
// exactly, so a trail byte is never folded).
bool SjisEqualsNoCase(std::string_view a, std::string_view b);

// Keyboard navigation: the element an arrow moves the pointer to from element `from` (255 for
// none) with page `page` shown; `from` itself when the pointer stays.
int SaveNavigationTarget(int from, ModeInput key, int page, bool load_screen);

class CSaveMode final : public IProgMode {
 public:
  enum Kind { kSave = 0, kLoad = 1 };

  explicit CSaveMode(ModeContext& context);

  int Execute(int kind);
  // Quick save of the front screen into the quick slot (its result: the writer's, 1 on success)
  // and quick load with the question first. Each only while saving (loading) is allowed.
  int QuickSave();
  int QuickLoad();
  // The comment field follows the display mode: the full-screen field in the scaled full
  // screen, else the windowed one; a shown field's text moves over.
  void DisplayModeChanged(int mode);

  intptr_t OnMessage(const platform::Message& message) override;
  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnArrow(ModeInput arrow) override { Navigate(arrow); }

  // For tests and the benchmark.
  int page() const { return page_; }
  int newest() const { return newest_; }
  int hover() const { return hover_; }
  const SaveSlotInfo& slot_info(int position) const { return slots_[static_cast<size_t>(position)]; }
  const CEditField& field() const { return fields_[field_index_]; }
  // Shows page `page` as the page button does (slot texts read again, the page composed).
  void ShowPage(int page);
  // The surfaces and pictures of `kind` without running the screen (the benchmark's open).
  bool Prepare(int kind);
  void Finish();

 private:
  enum { kNormal, kHover, kPressed };

  bool CreateSurfaces();
  void ReleaseSurfaces();
  std::string SaveFolder() const;
  // The newest of the 100 page slots (255 when none), from the folder's write times.
  void FindNewest();
  void ReadPage();
  void ReadSlot(int index, SaveSlotInfo& info, std::vector<uint32_t>& thumbnail);
  void ComposePage();
  void DrawElement(int element, int state);
  void DrawSlotText(int element);
  // The preview of screen slot `index` (0 ... 100) from its thumbnail, or the blank preview.
  void ShowPreview(int index);
  void ShowBlankPreview();
  // The thumbnail of `index` into the Capture Surface (the background's area when it has none).
  void FillCapture(int index);
  const std::vector<uint32_t>& Thumbnail(int index) const;
  bool IsSlot(int element) const {
    return element >= save_layout::kFirstSlot && element <= save_layout::kLastSlot;
  }
  int IndexOf(int element) const {
    return element == save_layout::kQuick ? save_layout::kQuickIndex : page_ * 10 + element;
  }
  const SaveSlotInfo& InfoOf(int element) const;
  void Navigate(ModeInput key);

  // The confirmation dialog for slot `index`; 1 saved or loaded, 2 refused, 0 the screen ended.
  int Confirm(int index);
  void DialogFrame();
  void DrawDialogElement(int element, int state);
  void DialogDecide(int index);
  void DialogCancel();
  void DialogArrow(ModeInput key);
  bool DoIt(int index);
  void ShowField(const std::string& text);
  void HideFields();
  void DrawField();
  bool FieldFocused() const { return field_shown_ && field_focus_; }

  int kind_ = kSave;
  int page_ = 0;
  int hover_ = kNoElement, previous_ = kNoElement;
  int newest_ = kNoElement;
  int dialog_hover_ = kNoElement, dialog_previous_ = kNoElement;
  int dialog_result_ = 0;
  bool enter_pressed_ = false;
  bool field_shown_ = false;
  bool field_focus_ = false;
  bool select_all_ = false;  // the field's text is selected: typing replaces it
  bool field_dirty_ = false;
  size_t field_index_ = 0;  // 0 the windowed field, 1 the full-screen one
  int display_mode_ = 0;

  std::array<int64_t, 101> mtimes_{};  // write times of the slot files, by slot
  std::array<SaveSlotInfo, 10> slots_;
  SaveSlotInfo quick_;
  // The page's thumbnails and the quick slot's (empty: none, or a file of the wrong size).
  std::array<std::vector<uint32_t>, 10> thumbnails_;
  std::vector<uint32_t> quick_thumbnail_;

  CBuffer secondary_, back_, chips_, yes_no_, capture_, backup_;
  std::array<CEditField, 2> fields_;
};

}  // namespace nem
