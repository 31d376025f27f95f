// The ending list.
#include "screens/end_mode.h"

#include <cstring>

#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "screens/black_fade.h"
#include "screens/end_layout.h"
#include "script/script_engine.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"

namespace nem {

namespace {

namespace el = end_layout;
// One memcpy from Row(0) moves the whole screen, 1280 * 720 * 4 = 3686400 bytes, so each surface
// copied this way must have this size and hold its rows one after another without gaps.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
constexpr int kVoiceChannel = 2;

}  // namespace

CEndMode::CEndMode(ModeContext& context) : IProgMode(context) {}
CEndMode::~CEndMode() = default;

int CEndMode::Execute() {
  // A close already seen ends the call before the hook is added, so nothing has to be undone on
  // this path.
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  c_.sound.StopChannel(kVoiceChannel);
  // Stays -1 unless Enter gets to run, since Enter sets it to 0 first and puts -1 back when the
  // background cannot be loaded.
  result = -1;
  // The screen closes back to the picture it opened over.
  const bool saved = CreateSurface(secondary_, 1280, 720, "m_SecondaryDIB");
  if (saved) std::memcpy(secondary_.Row(0), Front().Row(0), kScreenBytes);
  const bool made = saved && CreateSurface(back_dib_, 1280, 720, "Back DIB") &&
                    CreateSurface(back_, 1280, 720, "Back Surface");
  if (made) {
    // in_frame is held at 0 while Start runs and then gets its former value back, so the caller
    // finds the flag as it left it.
    const int in_frame = c_.flags.in_frame;
    c_.flags.in_frame = 0;
    Start();
    c_.flags.in_frame = in_frame;
  }
  // Runs even when the other two surfaces could not be made, and must come before Release, which
  // gives up the saved picture.
  if (saved) {
    std::memcpy(Front().Row(0), secondary_.Row(0), kScreenBytes);
    PaintAll();
  }
  Release();
  c_.host.RemoveHook(*this);
  running = 0;
  return made ? result : -1;
}

void CEndMode::Release() {
  secondary_.Release();
  back_dib_.Release();
  back_.Release();
}

// A variable that is missing, is not of type '%' or holds another value, such as 2, counts as not
// reached.
bool CEndMode::Reached(std::string_view name) const {
  const VarRecord* global = std::as_const(c_.graphics.script.globals).Find(name);
  return global && global->type == '%' && global->i == 1;
}

void CEndMode::Enter() {
  running = 1;
  result = 0;
  if (!LoadScreenPicture(el::kBackground, back_dib_)) {
    result = -1;
    running = 0;
    return;
  }
  if (!FadeToBlack(*this, c_)) return;
  DrawList();
  FadeFromBlack(*this, c_, back_);
}

void CEndMode::DrawList() {
  if (!font_) {
    catalog_ = std::make_unique<FontCatalog>();
    font_ = std::make_unique<CAntiFont>(c_.platform.dialogs(), catalog_->Lookup());
  }
  SelectMessageFont(*font_, Sjis("ＭＳ ゴシック"), el::kTextSize);
  // Starting from the untouched background keeps back_dib_ free of text; the finished list in
  // back_ is what Enter fades in.
  std::memcpy(back_.Row(0), back_dib_.Row(0), kScreenBytes);
  for (size_t i = 0; i < el::kRows.size(); ++i) {
    const el::Row& r = el::kRows[i];
    const el::Ending& e = el::kEndings[i];
    DrawRow(r.x, r.y, r.width, r.height, Reached(e.variable) ? e.caption : el::kUnknown);
  }
  const el::Row& h = el::kHeading;
  DrawRow(h.x, h.y, h.width, h.height, el::kHeadingText);
}

void CEndMode::DrawRow(int32_t x, int32_t y, int32_t width, int32_t height, std::string_view text_utf8) {
  // A black line down the left edge and one along the bottom; alpha bytes stay.
  auto black = [&](int32_t px, int32_t py) {
    // Points outside the surface are dropped, so a row may reach over its edge. For the first row
    // (64, 98, 370, 24) the lines run down x = 64 and along y = 121, and the text starts at (68,
    // 102).
    if (px >= 0 && py >= 0 && px < back_.width() && py < back_.height()) back_.At(px, py) &= 0xFF000000u;
  };
  for (int32_t i = 0; i < height; ++i) black(x, y + i);
  for (int32_t i = 0; i < width; ++i) black(x + i, y + height - 1);
  font_->DrawText(back_, x + el::kTextInset, y + el::kTextInset, Sjis(text_utf8), 0x000000);
}

void CEndMode::Close(ModeInput input) {
  if (!WaitRelease(input)) return;
  // Running is cleared only after both fades succeed, the second one bringing back the picture
  // saved by Execute.
  if (!FadeToBlack(*this, c_) || !FadeFromBlack(*this, c_, secondary_)) return;
  running = 0;
  // Pump answers false now that running is 0; the release is waited for directly.
  while (Held(input) && c_.loop.PumpMessage()) {
  }
}

}  // namespace nem
