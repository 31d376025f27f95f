// Composition of the four screens: redraw of all sprites, the idle animation update, the effect
// step, the periodic screen update, and the `ud` transitions with the cut.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/text.h"
#include "graphics/blit.h"
#include "graphics/dirty_rect.h"
#include "graphics/draw_rect.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "graphics/sprite.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace {

constexpr int32_t kW = 1280, kH = 720;
constexpr platform::Rect kWholeScreen{0, 0, kW, kH};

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
  CBuffer& scene = g_.screens.scene().buffer();
  CBuffer& back = g_.screens.back().buffer();
  if (g_.looks.RasterActive()) {
    g_.looks.DrawRaster(scene, back);
    g_.looks.StepRaster();
  } else if (clip_) {
    BlitCopy(scene, back, clip_->left, clip_->top, clip_->Width(), clip_->Height(), clip_->left, clip_->top);
  } else {
    BlitCopy(scene, back, 0, 0, kW, kH, 0, 0);
  }
  DrawWeatherAndOverlay(back, true);
}

bool Scene::WeatherOrOverlayActive() const {
  return weather.state() != Weather::kOff || g_.looks.OverlayActive();
}

void Scene::DrawWeatherAndOverlay(CBuffer& target, bool advance) {
  weather.Draw(target, advance);
  if (!g_.looks.OverlayActive()) return;
  g_.looks.DrawOverlay(target);
  if (advance) g_.looks.StepOverlay();
}

void Scene::RedrawAllSprites() {
  composed_ = false;
  if (!HasTable()) return;
  const int n = SpriteCount();
  bool system_seen = false;
  for (int i = 1; i < n; ++i) {
    if (sprites_[i]->layer != 0) {
      system_seen = true;
    } else if (system_seen) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", i);
      g_.messages.Warning(
          Sjis("スプライトナンバー ") + number +
          Sjis(" より後のスプライトで通常スプライトを使用しています。\nシステムスプライトを指定"
               "してください。"));
      break;
    }
  }

  CBuffer& back = g_.screens.back().buffer();
  bool normal_drawn = false;
  ImageRecord& bg = *sprites_[0];
  if (bg.HasPicture()) {
    DrawSprite(bg, 0, bg.x, bg.y, back, bg.frame, bg.strip, 255, true);
    normal_drawn = true;
  } else {
    g_.screens.back().Fill(fill_colour);
    g_.screens.scene().Fill(fill_colour);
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
  // A full redraw with buttons on it switches the overlay off; the periodic update, which puts
  // the buttons back on every frame, leaves the overlay alone.
  if (g_.buttons.Draw(back)) g_.looks.OverlayOff();
  if (!normal_drawn) DrawWeatherAndOverlay(back, true);
}

Scene::ComposeStamp Scene::TakeStamp() const {
  ComposeStamp st;
  st.sprites.reserve(sprites_.size());
  for (const auto& p : sprites_) {
    const ImageRecord& s = *p;
    ComposeStamp::SpriteState t;
    if (s.HasPicture()) {
      t.name = s.name;
      t.kind = s.kind;
      t.x = s.x;
      t.y = s.y;
      t.width = s.width;
      t.height = s.height;
      t.frame = s.frame;
      t.strip = s.strip;
      t.blend = s.blend;
      t.pixels = s.kind == 8 || s.kind == -8 ? static_cast<const void*>(s.indices.data()) : s.pixels.data();
      t.size = s.kind == 8 || s.kind == -8 ? s.indices.size() : s.pixels.size();
    }
    t.layer = s.layer;
    st.sprites.push_back(std::move(t));
  }
  for (ScriptButton& b : g_.buttons.buttons()) {
    if (!b.HasPicture() || b.state == 3) continue;
    const ImageRecord& p = b.picture;
    st.buttons.push_back({p.name, b.caption, p.x, p.y, p.width, p.height, b.state});
  }
  st.fill = fill_colour;
  st.vector_form = std::as_const(g_.screens).scene().buffer().VectorForm();
  st.plain = PlainComposition();
  return st;
}

bool Scene::PlainComposition() const {
  if (g_.looks.RasterActive() || WeatherOrOverlayActive()) return false;
  if (g_.text.AnyWindowShown() || g_.text.CurrentWindowOpen()) return false;
  if (g_.flags.wait_state == kWaitSkipping || g_.flags.play_mode == kPlayNoDecide) return false;
  for (ScriptGauge& g : g_.buttons.gauges())
    if (g.shown == 1) return false;
  const Screens& screens = g_.screens;
  return &screens.presentation_source() == &screens.front();
}

bool Scene::PartialRect(platform::Rect& rect) const {
  // The background must be written whole before anything is drawn over it, so that no pixel
  // depends on what the screen held before.
  const ImageRecord& bg = *sprites_[0];
  if (bg.HasPicture() && (bg.kind != 24 || bg.layer != 0)) return false;
  auto drawn = [&](int i) {
    const ImageRecord& s = *sprites_[i];
    return s.HasPicture() && s.layer >= 0 && (i == 0 || s.layer == 0);
  };
  platform::Rect d;
  bool any = false;
  for (int i = 0; i < SpriteCount(); ++i) {
    const ImageRecord& s = *sprites_[i];
    if (!drawn(i) || !IsAnimated(s)) continue;
    any = true;
    d = Union(d, {s.x, s.y, s.x + s.width, s.y + s.height});
    if (s.kind == 2) {
      // A part is drawn at its group's corner with its own size, which may exceed the group's
      // rectangle.
      int32_t part_w = 0, part_h = 0;
      for (const PartSize& p : s.part_sizes)
        part_w = std::max(part_w, p.width), part_h = std::max(part_h, p.height);
      for (const GroupRecord& g : s.groups)
        d = Union(d, {s.x + g.x, s.y + g.y, s.x + g.x + std::max(g.width, part_w),
                      s.y + g.y + std::max(g.height, part_h)});
    }
  }
  if (!any) return false;
  d = Intersect(d, kWholeScreen);
  if (d.Empty()) {
    rect = {};
    return true;
  }
  // Still pictures cut to the rectangle must keep the arithmetic form of their whole blit.
  for (bool widened = true; widened;) {
    widened = false;
    for (int i = 0; i < SpriteCount(); ++i) {
      const ImageRecord& s = *sprites_[i];
      BlitSpan b;
      if (!drawn(i) || IsAnimated(s) || !StillSpriteBlit(s, s.x, s.y, s.frame, s.strip, b)) continue;
      if (KeepParity(b, d, kW, kH)) widened = true;
    }
  }
  // Buttons stay as they are on the back screen; they must lie outside the rectangle.
  for (ScriptButton& b : g_.buttons.buttons()) {
    if (!b.HasPicture() || b.state == 3) continue;
    if (b.state != 0) return false;
    const ImageRecord& p = b.picture;
    if (!Intersect(d, {p.x, p.y, p.x + p.width, p.y + p.height}).Empty()) return false;
  }
  rect = d;
  return true;
}

bool Scene::WritesWholeBand(int number, const platform::Rect& band) const {
  const ImageRecord& s = *sprites_[number];
  const size_t plane = static_cast<size_t>(std::max<int32_t>(s.width, 0)) * std::max<int32_t>(s.height, 0);
  platform::Rect drawn;
  if (s.kind == 1) {
    // Composed over its own base and written, whatever lay under it (blend 0 and 5).
    if (number == 0 || (s.blend >= 1 && s.blend <= 4)) return false;
    const int f = std::min<int>(CurrentPatternFrame(s), std::max<int>(s.frame_count, 1) - 1);
    if (s.pixels.size() < plane * (static_cast<size_t>(f) + 1)) return false;
    drawn = {s.x, s.y, s.x + s.width, s.y + s.height};
  } else if (s.kind == 24) {
    // Copied (not added over black).
    BlitSpan b;
    StillSpriteBlit(s, s.x, s.y, s.frame, s.strip, b);
    if (s.pixels.size() < plane) return false;
    const bool covers = b.dx <= 0 && b.dy <= 0 && b.dx + b.width >= kW && b.dy + b.height >= kH;
    if (covers && s.blend == 1) return false;
    drawn = {b.dx, b.dy, b.dx + b.width, b.dy + b.height};
  } else {
    return false;
  }
  const platform::Rect in = Intersect(drawn, band);
  return in.left == band.left && in.top == band.top && in.right == band.right && in.bottom == band.bottom;
}

void Scene::ComposePartial(const platform::Rect& rect) {
  // Band by band, so that the rows of a band are still in the cache when they move on from the
  // scene to the back and the front screen. The animations move on with the last band.
  constexpr int32_t kBand = 32;
  CBuffer& back = g_.screens.back().buffer();
  CBuffer& front = g_.screens.front().buffer();
  const platform::Rect nowhere;
  int32_t top = rect.top;
  do {
    const platform::Rect band{rect.left, top, rect.right, std::min(top + kBand, rect.bottom)};
    advance_ = band.bottom >= rect.bottom;
    auto drawn = [&](int i) {
      const ImageRecord& s = *sprites_[i];
      return s.HasPicture() && (i == 0 || s.layer == 0);
    };
    // What lies under a sprite that writes every pixel of the band is not drawn.
    int first = 0;
    for (int i = SpriteCount() - 1; i > 0; --i)
      if (drawn(i) && WritesWholeBand(i, band)) {
        first = i;
        break;
      }
    if (first == 0 && !sprites_[0]->HasPicture())
      BlitFill(g_.screens.scene().buffer(), band.left, band.top, band.Width(), band.Height(), fill_colour);
    for (int i = 0; i < SpriteCount(); ++i) {
      ImageRecord& s = *sprites_[i];
      if (!drawn(i)) continue;
      if (i < first) {
        // Hidden here, but its animation still moves on once.
        if (!advance_ || !IsAnimated(s)) continue;
        clip_ = &nowhere;
      } else {
        clip_ = &band;
      }
      DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
    }
    clip_ = &band;
    BlitCopy(back, front, band.left, band.top, band.Width(), band.Height(), band.left, band.top);
    top = band.bottom;
  } while (top < rect.bottom);
  clip_ = nullptr;
  advance_ = true;
  g_.text.RestoreWindowLayer();
  update_rect_ = rect;
}

bool Scene::IdleUpdate() {
  const bool was_composed = composed_;
  composed_ = false;
  update_rect_ = kWholeScreen;
  if (g_.flags.transition_mark != 0 || !HasTable()) return false;
  bool animated = false;
  for (const auto& s : sprites_)
    if (IsAnimated(*s)) animated = true;
  const bool raster = g_.looks.RasterActive(), overlay = WeatherOrOverlayActive();
  if (!animated && !raster && !overlay) return false;
  if (g_.flags.picture_change != 0) return false;

  in_idle_ = true;
  ComposeStamp stamp;
  if (animated) {
    stamp = TakeStamp();
    platform::Rect rect;
    // Nothing but the animation moved since the previous composition: only the animated
    // sprites' rectangle changes.
    if (was_composed && stamp.plain && stamp == stamp_ && PartialRect(rect)) {
      ComposePartial(rect);
      in_idle_ = false;
      composed_ = true;
      return true;
    }
  }

  CBuffer& back = g_.screens.back().buffer();
  const bool window_open = g_.text.CurrentWindowOpen();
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
    if (!sprites_[0]->HasPicture()) g_.screens.scene().Fill(fill_colour);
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
      g_.screens.back().Fill(fill_colour);
      DrawWeatherAndOverlay(back, true);
    }
  } else {
    FinishScene();
    draw_system_sprites();
  }
  // The back screen was rebuilt from the scene, so the script buttons go on it again, each
  // with the state the button wait gave it.
  g_.buttons.Draw(back, false);
  CopyScreen(g_.screens.back(), g_.screens.front());
  g_.buttons.DrawGauges(g_.screens.front().buffer());
  g_.text.RestoreWindowLayer();
  in_idle_ = false;
  if (animated) {
    stamp_ = TakeStamp();
    composed_ = true;
  }
  return true;
}

bool Scene::StepEffects() {
  update_rect_ = kWholeScreen;
  bool changed = false;
  if (IsIdleEffect(effects.CurrentEffect()))
    changed = IdleUpdate();
  else if (SpriteEffectStep())
    changed = true;
  else
    composed_ = false;
  if (StepTransition()) {
    changed = true;
    update_rect_ = kWholeScreen;
  }
  return changed;
}

void Scene::ScreenUpdate() {
  CUBitBlt blt(g_.screens);
  if (StepEffects() && !update_rect_.Empty())
    blt.Add(update_rect_.left, update_rect_.top, update_rect_.left, update_rect_.top, update_rect_.Width(),
            update_rect_.Height());
  g_.text.AnimatePrompt();
}

bool Scene::Finishing() const {
  return IsSkipping(g_.flags.text_mode) || screen_effects_off == 1;
}

void Scene::LogTransition(const char* op) {
  g_.platform.log().Record("transition",
                           {platform::LogField::Num("type", log_type_), platform::LogField::Text("op", op)});
}

bool Scene::StepTransition() {
  const int e = effects.CurrentEffect();
  if (e >= effect::kFadeOutBlack && e <= effect::kFadeInWhite) return FadeStep(e);
  if (e != effect::kCut && !IsScreenTransition(e)) return false;
  composed_ = false;
  Screens& screens = g_.screens;
  if (e == effect::kCut) {
    CopyScreen(screens.back(), screens.window());
    CopyScreen(screens.back(), screens.front());
    g_.text.RedrawOpenWindowText();
    EndTransition();
    return true;
  }
  EffectSlot& slot = effects.Current();
  const uint32_t now = g_.platform.clock().TimeGetTime();
  const uint32_t elapsed = now - static_cast<uint32_t>(slot.start);
  CBuffer& front = screens.front().buffer();
  // Several transitions draw only what changed since their previous step. Weather or an overlay
  // drawn over the front screen would then stay behind as trails, so while they are active the
  // transition draws into a canvas of its own, which is copied to the front screen before the
  // particles go on it.
  // The cross-fade, the rule wipe and the load fade write every pixel of every step from the two
  // pictures alone, so they leave no trails and draw straight onto the front screen.
  if (!work_.started) {
    const bool whole_frame = e == effect::kCrossFade || e == effect::kRule || e == effect::kLoadFade;
    use_canvas_ = !whole_frame && WeatherOrOverlayActive() &&
                  (canvas_.pixels() || canvas_.Create(CBuffer::kMemory, kH, kW, front.mmx()) == CBuffer::kOk);
    if (use_canvas_) {
      // The canvas shares its rows with the front screen's helper threads.
      canvas_.set_workers(front.workers());
      BlitCopy(front, canvas_, 0, 0, kW, kH, 0, 0);
    }
  }
  CBuffer& drawn = use_canvas_ ? canvas_ : front;
  const TransitionPictures pictures{
      screens.window().buffer(), screens.scene().buffer(), drawn,
      rule.indices.size() == static_cast<size_t>(kW) * kH ? rule.indices.data() : nullptr};
  const TransitionStep step = StepScreenTransition(e, elapsed, slot.d, Finishing(), work_, pictures);
  if (use_canvas_ && step != TransitionStep::kEnded) BlitCopy(canvas_, front, 0, 0, kW, kH, 0, 0);
  if (step == TransitionStep::kDrawn) {
    DrawWeatherAndOverlay(front, true);
    return true;
  }
  work_.Reset();
  if (step == TransitionStep::kEndedOut) {
    // The last drawn picture stays; the picture-change mark keeps the idle update from
    // replacing it until the next transition command brings the new picture in.
    CopyScreen(screens.front(), screens.window());
    g_.flags.picture_change = 1;
    EndTransition();
    return true;
  }
  // The back screen holds the new picture with its system sprites and buttons (and the weather
  // and overlay drawn by the composition); it is what the screen shows from now on.
  CopyScreen(screens.back(), screens.window());
  CopyScreen(screens.back(), screens.front());
  const EffectSlot ended = slot;
  EndTransition();
  if (e == effect::kLoadFade) {
    // After a load: the wait state and the text state the saved game had come back.
    uint32_t& wait = g_.flags.wait_state;
    if (wait != kWaitVoiceChannel) wait = static_cast<uint32_t>(ended.e);
    g_.text.RestoreTextContinues(ended.f);
    g_.text.RedrawOpenWindowText();
  }
  return true;
}

bool Scene::FadeStep(int e) {
  composed_ = false;
  Screens& screens = g_.screens;
  const EffectSlot& slot = effects.Current();
  const uint32_t elapsed = g_.platform.clock().TimeGetTime() - static_cast<uint32_t>(slot.a);
  CBuffer& back = screens.back().buffer();
  CBuffer& front = screens.front().buffer();
  if (StepFade(e, elapsed, slot.target, Finishing(), back, front) == TransitionStep::kDrawn) {
    DrawWeatherAndOverlay(front, true);
    return true;
  }
  if (e == effect::kFadeOutBlack || e == effect::kFadeOutWhite) {
    screens.back().Fill(e == effect::kFadeOutBlack ? 0x000000u : 0xFFFFFFu);
    g_.flags.transition_mark = e == effect::kFadeOutBlack ? 1 : 2;
  }
  CopyScreen(screens.back(), screens.window());
  CopyScreen(screens.back(), screens.front());
  DrawWeatherAndOverlay(front, true);
  EndTransition();
  return true;
}

void Scene::EndTransition() {
  uint32_t& wait = g_.flags.wait_state;
  if (wait != kWaitVoiceChannel) wait &= kWaitSkipping;
  // The load's fade is no transition of the script: it logs neither its start nor its end.
  const bool logged = effects.CurrentEffect() != effect::kLoadFade;
  effects.Pop();
  g_.flags.SetSaveLoadAllowedInNormalPlay(1);
  if (logged) LogTransition("end");
}

void Scene::Fade(int32_t effect, int32_t ms) {
  composed_ = false;
  Screens& screens = g_.screens;
  // The message windows and their text leave the front screen first.
  CopyScreen(screens.back(), screens.front());
  g_.text.MarkWindowsClosed();
  // A fade in brings in the picture as the table holds it now: after a fade out the back screen
  // holds only black or white.
  if (effect == effect::kFadeInBlack || effect == effect::kFadeInWhite) {
    g_.flags.transition_mark = 0;
    RedrawAllSprites();
  }
  {
    CUBitBlt blt(screens);
    blt.Add(0, 0, 0, 0, kW, kH);
  }
  const int32_t d = ms > 0 ? ms : 1000;
  work_.Reset();
  effects.Start(effect, d, static_cast<int32_t>(g_.platform.clock().TimeGetTime()), 0, 0, 0, 0);
  uint32_t& wait = g_.flags.wait_state;
  wait = wait == kWaitVoiceEffect ? kWaitVoiceChannel : kWaitVoice;
  g_.flags.SetSaveLoadAllowedInNormalPlay(0);
  log_type_ = effect;
  LogTransition("start");
}

void Scene::Ud(int32_t type, int32_t d, std::string_view rule_name) {
  composed_ = false;
  g_.flags.picture_change = 0;
  g_.flags.transition_mark = 0;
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
  // A duration (or step) that is not above 0 takes the default.
  if (effect != effect::kCut && param <= 0) param = timed ? 1000 : 12;
  if (type != 0) {
    CopyScreen(g_.screens.scene(), g_.screens.window());
    CopyScreen(g_.screens.scene(), g_.screens.front());
  }
  if (effect == effect::kRule) LoadRule(rule_name);
  RedrawAllSprites();
  if (type != 0) g_.text.MarkWindowsClosed();
  const int32_t start = timed ? static_cast<int32_t>(g_.platform.clock().TimeGetTime()) : 0;
  work_.Reset();
  effects.Start(effect, 0, 0, 0, kW, effect == effect::kCut ? 0 : param, start);
  uint32_t& wait = g_.flags.wait_state;
  wait = wait == kWaitVoiceEffect ? kWaitVoiceChannel : kWaitVoice;
  g_.flags.SetSaveLoadAllowedInNormalPlay(0);
  log_type_ = type;
  LogTransition("start");
}

void Scene::LoadRule(std::string_view rule_name) {
  // A picture that fails to load, or one that is not a full-screen plane of values, leaves the
  // previous rule in place.
  ImageRecord loaded;
  if (!g_.images.LoadImageByName(loaded, std::string(rule_name) + ".msk", kPurposeRule,
                                 g_.resources.archive(kArcGrp), 0, 0))
    return;
  if (loaded.indices.size() != static_cast<size_t>(kW) * kH || loaded.width != kW || loaded.height != kH) {
    char size[48];
    std::snprintf(size, sizeof size, "%d x %d", loaded.width, loaded.height);
    g_.messages.Warning(Sjis("ルール画像 ") + std::string(rule_name) +
                        Sjis(".msk の大きさが 1280 x 720 ではありません (") + size + ")");
    return;
  }
  rule = std::move(loaded);
}

}  // namespace nem
