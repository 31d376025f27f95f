// The picture gallery (CCGMode) and the page screen it shares with the scene recollection
// (GalleryPages): tabs for up to ten lists, pages of nine thumbnails, page buttons and a back
// button. The gallery opens a viewer on a thumbnail that shows the group's seen pictures, panning
// over those larger than the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "screens/gallery_layout.h"
#include "screens/gallery_lists.h"
#include "screens/prog_mode.h"

namespace nem {

// What one thumbnail place of the page shows.
struct ThumbState {
  bool exists = false;    // its group (or scene) is in the list
  bool unlocked = false;  // at least one of its pictures was seen
  int seen = 0, total = 0;
};

class GalleryPages : public IProgMode {
 public:
  GalleryPages(ModeContext& context, const gallery_layout::Pictures& pictures)
      : IProgMode(context), pictures_(pictures) {}

  void Frame() override;

  // The page as it stands (read by tests and the benchmark).
  int list_count() const { return list_count_; }
  int current_list() const { return list_; }
  int current_page() const { return page_; }
  int page_count() const { return page_count_; }
  const std::array<ThumbState, gallery_layout::kThumbs>& thumbs() const { return thumbs_; }
  // Whether element i can be pointed at now (tabs with two or more lists, page buttons with two
  // or more pages, thumbnails of existing groups, back always).
  bool Enabled(int element) const;
  // Draws the whole page into the front screen (no fade, no paint).
  void DrawPage();

  // The list file `number` as bytes: loose in the game folder first, then in the script archive.
  std::optional<std::vector<uint8_t>> ReadListFile(int number);
  // How many of the ten list files exist.
  int CountLists();

 protected:
  enum { kNormal, kHover, kPressed };
  // Reads list `number` into the screen's own form; false (with the message shown) when it
  // cannot be had. Sets the number of thumbnails.
  virtual bool LoadList(int number) = 0;
  // Fills thumbs_ for the current page from the list and the global variables.
  virtual void FillPage() = 0;
  // Writes "seen/total" over an unlocked thumbnail (the gallery only).
  virtual void DrawOverThumb(int slot, int32_t x, int32_t y) { (void)slot, (void)x, (void)y; }

  // Whether a global variable of exactly this name exists.
  bool Seen(const std::string& name) const;
  // Surfaces in their order; false after the failure message.
  bool CreateSurfaces(const char* last_name);
  void ReleaseSurfaces();
  // The list's background and page sheet, and the chip sheet and the locked thumbnail.
  bool LoadListPictures();
  bool LoadPageSheet();
  bool LoadFixedPictures();
  // Hit test over every element, counting only enabled ones.
  int HitAt(platform::Point p) const;
  void DrawElement(int element, int state);
  // The page composed and faded in from black (at once with the no-fade setting).
  void ComposePage();
  // Front screen bytes scaled by the row `level` (v * (level + 1) / 256) from `from`.
  void ScaleInto(const CBuffer& from, int level);
  // Switching list and page from the decide handler; false when a picture is missing (the
  // screen then ends with -1).
  bool SwitchList(int number);
  bool SwitchPage(int page);
  // Pressed picture, paint, wait for the release; false when the screen is to end.
  bool Press(int element);
  // What decide does on the page itself, the same on both screens: nothing under the pointer, a
  // list tab or a page button (the current one only waits for the release). true when `on` was
  // one of these and has been dealt with; false for the back button and the thumbnails.
  bool DecideOnPage(int on);
  // Seven painted steps 15 ms apart, step(k) composing step k (1 to 7) into the front screen;
  // holding `cut` ends them early. false when the window closed.
  template <typename Step>
  bool SevenSteps(ModeInput cut, Step step) {
    for (int k = 1; k <= 7; ++k) {
      const uint32_t noted = c_.loop.Ticks();
      step(k);
      PaintAll();
      while (c_.loop.Ticks() - noted < 15) {
        if (!Pump()) return false;
      }
      if (Held(cut)) break;
    }
    return true;
  }
  // The front screen darkened to black in seven steps (at once with the no-fade setting), holding
  // `cut` cuts it short, then black painted. false when the window closed during the fade.
  bool FadeToBlack(ModeInput cut);
  // The whole front screen into `to` and back.
  static void CopyScreen(const CBuffer& from, CBuffer& to);
  void Fail() {
    result = -1;
    running = 0;
  }

  const gallery_layout::Pictures& pictures_;
  int list_count_ = 0, list_ = 0, page_ = 0, page_count_ = 0, thumb_count_ = 0;
  int hover_ = kNoElement, previous_ = kNoElement;
  std::array<ThumbState, gallery_layout::kThumbs> thumbs_{};
  CBuffer back_, chips_, sheet_, locked_, backup_, album_;
};

class CCGMode final : public GalleryPages {
 public:
  explicit CCGMode(ModeContext& context) : GalleryPages(context, gallery_layout::kGallery) {}

  // The gallery over the game; 0, or -1 when it cannot open or the window closed.
  int Execute();

  void Enter() override;
  void OnDecide() override;
  void OnCancel() override;

  // Everything opening does short of showing the page: the lists counted, list 0 read, the
  // surfaces made, the first page filled and its pictures loaded (for the benchmark). false
  // when something is missing; Release frees what it made.
  bool Prepare();
  void Release();

  const CgList& list() const { return cg_; }
  // Where the viewer's view lies in the picture now and the mode it pans in (tests).
  platform::Point view() const { return view_; }

 protected:
  bool LoadList(int number) override;
  void FillPage() override;
  void DrawOverThumb(int slot, int32_t x, int32_t y) override;

 private:
  // The viewer on the group of thumbnail `slot`.
  void RunViewer(int slot);
  // The next seen entry of the group from index `from`, or -1.
  int NextSeen(size_t from, int32_t group) const;
  // Loads "NAME.bmp", else "NAME.abm"; false when neither decodes.
  bool LoadViewerPicture(const std::string& name);
  void DrawView();
  // Seven mixing steps from what the front screen shows to `to`.
  void CrossFade(const CBuffer& to);

  CgList cg_;
  Bitmap32 picture_;
  CBuffer picture_view_;
  platform::Point view_{}, view_end_{};
};

}  // namespace nem
