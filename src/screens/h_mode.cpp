// The scene recollection.
#include "screens/h_mode.h"

#include <cstdio>

#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

namespace {

namespace gl = gallery_layout;

}  // namespace

// Shows the scenes of one list as pages of thumbnails and turns the player's choice into a number
// for the script. Execute wraps Open, which adds the hook, makes the surfaces, runs the screen
// through Start and takes both down again. Enter loads the list before the pictures, since the
// kept page can be checked only against a known page count. OnDecide and OnCancel pass their
// answer through HandOver, and Execute supplies -1 when neither did.
bool CHMode::LoadList(int number) {
  auto bytes = ReadListFile(number);
  if (!bytes) {
    c_.messages.Show(Caption::kMessage, Sjis("hmlist.datのファイルデータ取得に失敗しました。"));
    return false;
  }
  auto list = DecodeSceneList(*bytes);
  if (!list) {
    char name[32];
    std::snprintf(name, sizeof name, pictures_.list_file, number);
    c_.messages.Show(Caption::kMessage,
                     Sjis("hmlist.datのファイルデータ取得に失敗しました。\n") + name + ": " + list.error());
    return false;
  }
  scenes_ = std::move(*list);
  thumb_count_ = static_cast<int>(scenes_.size());
  // Rounds up so that a partly filled last page counts: kThumbs + 1 scenes give 2 pages, an empty
  // list gives 0.
  page_count_ = (thumb_count_ + gl::kThumbs - 1) / gl::kThumbs;
  return true;
}

void CHMode::FillPage() {
  for (int s = 0; s < gl::kThumbs; ++s) {
    ThumbState& t = thumbs_[static_cast<size_t>(s)];
    t = {};
    const int k = page_ * gl::kThumbs + s;
    // On a part-filled last page the slots past the final scene keep the empty state set above.
    if (k >= thumb_count_) continue;
    SceneEntry& e = scenes_[static_cast<size_t>(k)];
    // OnDecide reads this field to tell a locked scene, so a page must be filled before a choice
    // on it is judged.
    e.seen = Seen(e.name) ? 1 : 0;
    t = {true, e.seen != 0, e.seen, 1};
  }
}

int CHMode::Execute() {
  handed_over_ = false;
  const int r = Open();
  // A screen that could not open or was closed still hands the script an answer: -1, as for
  // leaving it, so that the recollection script does not replay the last scene.
  if (!handed_over_) HandOver(-1);
  return r;
}

int CHMode::Open() {
  if (close_seen == 1) return -1;
  list_count_ = CountLists();
  c_.host.AddHook(*this);
  result = -1;
  if (!CreateSurfaces("Album Surface")) {
    c_.host.RemoveHook(*this);
    return -1;
  }
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  Start();
  c_.sound.StopVoice();
  ReleaseSurfaces();
  scenes_.clear();
  // The scene (or the title) starts on a clean text state.
  c_.graphics.text.ClearBacklog();
  c_.graphics.text.HomeCursor();
  c_.graphics.text.ClearPageText();
  if (!Held(ModeInput::kDecide)) c_.flags.text_mode = kTextTyping;
  c_.flags.in_frame = in_frame;
  if (chosen_) {
    kept_list_ = list_;
    kept_page_ = page_;
  } else {
    kept_page_ = -1;
  }
  c_.host.RemoveHook(*this);
  running = 0;
  return result;
}

void CHMode::Enter() {
  running = 1;
  result = 0;
  hover_ = previous_ = kNoElement;
  chosen_ = false;
  if (kept_page_ < 0) {
    list_ = 0;
    page_ = 0;
  } else {
    list_ = kept_list_;
    page_ = kept_page_;
  }
  if (!LoadList(list_)) {
    Fail();
    return;
  }
  if (page_ >= page_count_) page_ = 0;  // the list changed since the page was left
  FillPage();
  if (!LoadListPictures() || !LoadFixedPictures()) {
    Fail();
    return;
  }
  ComposePage();
}

// Sets the flag along with the register; without it Execute would overwrite the answer with -1.
void CHMode::HandOver(int32_t value) {
  handed_over_ = true;
  c_.graphics.script.SetReg(ScriptArg::Int(value));
}

void CHMode::OnDecide() {
  const int on = HitAt(pointer);
  if (DecideOnPage(on)) return;
  if (!Press(on)) return;
  if (on == gl::kBack) {
    HandOver(-1);
    FadeToBlack(ModeInput::kDecide);
    running = 0;
    return;
  }
  // On page 1 the third thumbnail gives k = kThumbs + 2.
  const int k = page_ * gl::kThumbs + (on - gl::kFirstThumb);
  const SceneEntry& e = scenes_[static_cast<size_t>(k)];
  if (!e.seen) {  // a locked scene: nothing happens
    DrawPage();
    PaintAll();
    return;
  }
  HandOver(e.scene);
  FadeToBlack(ModeInput::kDecide);
  running = 0;
  chosen_ = true;
}

void CHMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  HandOver(-1);
  FadeToBlack(ModeInput::kDecide);
  running = 0;
  // Waits out the held key so that the same press does not reach whatever runs next.
  while (Held(ModeInput::kCancel) && c_.loop.PumpMessage()) {
  }
}

}  // namespace nem
