// The scene recollection (CHMode): the gallery's page screen with one thumbnail per replayable
// scene. Choosing an unlocked scene writes its number into the script's result register and ends
// the screen; the recollection script plays the scene and opens the screen again, which then
// shows the list and page the player left. Back and cancel hand over -1 and make the next visit
// start fresh.
#pragma once

#include <vector>

#include "screens/cg_mode.h"

namespace nem {

class CHMode final : public GalleryPages {
 public:
  explicit CHMode(ModeContext& context) : GalleryPages(context, gallery_layout::kRecollection) {}

  // The recollection over the game; 0, or -1 when it cannot open or the window closed.
  int Execute();
  // The next visit starts on the first list's first page (back to the title).
  void StartFresh() { kept_page_ = -1; }

  void Enter() override;
  void OnDecide() override;
  void OnCancel() override;

  const std::vector<SceneEntry>& scenes() const { return scenes_; }

 protected:
  bool LoadList(int number) override;
  void FillPage() override;

 private:
  int Open();
  void HandOver(int32_t value);

  std::vector<SceneEntry> scenes_;
  int kept_list_ = 0, kept_page_ = -1;  // -1: the next visit starts fresh
  bool chosen_ = false;
  bool handed_over_ = false;
};

}  // namespace nem
