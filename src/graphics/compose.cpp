// Composition of the four screens: redraw of all sprites, the idle animation update, the effect
// step, the periodic screen update, and the `ud` transitions with the cut.
#include <cstdio>

#include "app/nem_base.h"
#include "graphics/blit.h"
#include "graphics/draw_rect.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "platform/sjis.h"

namespace nem {

namespace {

constexpr int32_t kW = 1280, kH = 720;

void CopyScreen(VirtualScreen& from, VirtualScreen& to) {
  BlitCopy(from.buffer(), to.buffer(), 0, 0, kW, kH, 0, 0);
}

// Effect states in which the idle update animates the sprites: none, the window text clearing,
// the fades and the text printer.
bool IsIdleEffect(int e) {
  return e == 0 || e == 1 || e == 2 || (e >= 71 && e <= 75);
}

}  // namespace

int Scene::LastNormalSprite() const {
  for (int i = SpriteCount() - 1; i >= 0; --i)
    if (sprites_[i]->HasPicture() && sprites_[i]->layer == 0) return i;
  return -1;
}

void Scene::FinishScene() {
  CBuffer& scene = nem_.screens.scene().buffer();
  CBuffer& back = nem_.screens.back().buffer();
  if (nem_.looks.RasterActive()) {
    nem_.looks.DrawRaster(scene, back);
    nem_.looks.StepRaster();
  } else {
    BlitCopy(scene, back, 0, 0, kW, kH, 0, 0);
  }
  DrawWeatherAndOverlay(back, true);
}

void Scene::DrawWeatherAndOverlay(CBuffer& target, bool advance) {
  if (!nem_.looks.OverlayActive()) return;
  nem_.looks.DrawOverlay(target);
  if (advance) nem_.looks.StepOverlay();
}

void Scene::RedrawAllSprites() {
  if (!HasTable()) return;
  const int n = SpriteCount();
  bool system_seen = false;
  for (int i = 1; i < n; ++i) {
    if (sprites_[i]->layer != 0) {
      system_seen = true;
    } else if (system_seen) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", i);
      nem_.ShowWarning(Sjis("スプライトナンバー ") + number +
                       Sjis(" より後のスプライトで通常スプライトを使用しています。\nシステムスプライトを指定"
                            "してください。"));
      break;
    }
  }

  CBuffer& back = nem_.screens.back().buffer();
  bool normal_drawn = false;
  ImageRecord& bg = *sprites_[0];
  if (bg.HasPicture()) {
    DrawSprite(bg, 0, bg.x, bg.y, back, bg.frame, bg.strip, 255, true);
    normal_drawn = true;
  } else {
    nem_.screens.back().Fill(fill_colour);
    nem_.screens.scene().Fill(fill_colour);
  }
  for (int i = 1; i < n; ++i) {
    ImageRecord& s = *sprites_[i];
    if (!s.HasPicture() || s.layer != 0) continue;
    DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
    normal_drawn = true;
  }
  for (int i = 0; i < n; ++i) {
    ImageRecord& s = *sprites_[i];
    if (!s.HasPicture() || s.layer <= 0) continue;
    DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
  }
  nem_.buttons.Draw(back);
  if (!normal_drawn) DrawWeatherAndOverlay(back, true);
}

bool Scene::IdleUpdate() {
  if (nem_.script.transition_mark != 0 || !HasTable()) return false;
  bool animated = false;
  for (const auto& s : sprites_)
    if (IsAnimated(*s)) animated = true;
  const bool raster = nem_.looks.RasterActive(), overlay = nem_.looks.OverlayActive();
  if (!animated && !raster && !overlay) return false;
  if (nem_.script.picture_change != 0) return false;

  CBuffer& back = nem_.screens.back().buffer();
  const bool window_open = nem_.text.CurrentWindowOpen();
  auto draw_system_sprites = [&] {
    for (int i = 0; i < SpriteCount(); ++i) {
      ImageRecord& s = *sprites_[i];
      if (s.HasPicture() && s.layer > 0 && window_open && i != 0)
        DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
    }
  };
  if (animated) {
    // Without a background the scene starts from the fill colour, so that the animated
    // sprites are not drawn over their own previous pictures.
    if (!sprites_[0]->HasPicture()) nem_.screens.scene().Fill(fill_colour);
    bool drawn = false;
    for (int i = 0; i < SpriteCount(); ++i) {
      ImageRecord& s = *sprites_[i];
      if (!s.HasPicture() || s.layer < 0) continue;
      if (i == 0 || s.layer == 0) {
        DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
        drawn = true;
      } else if (window_open) {
        DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
        drawn = true;
      }
    }
    if (!drawn) {
      nem_.screens.back().Fill(fill_colour);
      DrawWeatherAndOverlay(back, true);
    }
  } else {
    FinishScene();
    draw_system_sprites();
  }
  CopyScreen(nem_.screens.back(), nem_.screens.front());
  nem_.buttons.DrawGauges(nem_.screens.front().buffer());
  nem_.text.RestoreWindowLayer();
  return true;
}

bool Scene::StepEffects() {
  bool changed = false;
  if (IsIdleEffect(effects.CurrentEffect())) changed = IdleUpdate();
  if (TransitionStep()) changed = true;
  return changed;
}

void Scene::ScreenUpdate() {
  CUBitBlt blt(nem_.screens);
  if (StepEffects()) blt.Add(0, 0, 0, 0, kW, kH);
  nem_.text.AnimatePrompt();
}

bool Scene::TransitionStep() {
  const int e = effects.CurrentEffect();
  // The cut; until the other transitions are written they end as a cut too, so the new
  // picture still reaches the screen.
  if (e < effect::kCut || e > 37) return false;
  CopyScreen(nem_.screens.back(), nem_.screens.window());
  CopyScreen(nem_.screens.back(), nem_.screens.front());
  nem_.text.RedrawOpenWindowText();
  EndTransition();
  return true;
}

void Scene::EndTransition() {
  uint32_t& wait = nem_.script.wait_state;
  if (wait != 0x20000u) wait &= 0x80000000u;
  effects.Pop();
  if (nem_.script.play_mode == 0) {
    nem_.save_allowed = 1;
    nem_.load_allowed = 1;
  }
}

void Scene::Ud(int32_t type, int32_t d, std::string_view rule_name) {
  nem_.script.picture_change = 0;
  nem_.script.transition_mark = 0;
  int32_t effect = effect::kCut;
  bool timed = false;
  int32_t param = d;
  switch (type) {
    case 0:
      break;
    case 1:
    case 2:
      effect = type == 1 ? 6 : 7;
      timed = true;
      break;
    case 10:
    case 11:
    case 12:
    case 13:
      effect = type - 1;
      break;
    case 15:
    case 16:
    case 17:
    case 18:
      effect = type - 2;
      break;
    default:
      if (type >= 19 && type <= 39) {
        effect = type - 2;
        timed = true;
      }
      break;
  }
  if (effect != effect::kCut && param == 0) param = timed ? 1000 : 12;
  if (type != 0) {
    CopyScreen(nem_.screens.scene(), nem_.screens.window());
    CopyScreen(nem_.screens.scene(), nem_.screens.front());
  }
  if (effect == 7)
    nem_.images.LoadImageByName(rule, std::string(rule_name) + ".msk", kPurposeRule,
                                nem_.resources.archive(kArcGrp), 0, 0);
  RedrawAllSprites();
  if (type != 0) nem_.text.MarkWindowsClosed();
  const int32_t start = timed ? static_cast<int32_t>(nem_.platform().clock().TimeGetTime()) : 0;
  effects.Start(effect, 0, 0, 0, kW, effect == effect::kCut ? 0 : param, start);
  uint32_t& wait = nem_.script.wait_state;
  wait = wait == 0x10000u ? 0x20000u : 1u;
  if (nem_.script.play_mode == 0) {
    nem_.save_allowed = 0;
    nem_.load_allowed = 0;
  }
}

}  // namespace nem
