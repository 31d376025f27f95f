// Sprite effects: the slides, moves, double images, shakes, quakes, squash-and-stretch, the
// diagonal tear and the half turn of `ef` (effects 39 ... 64), and the batches of moves of `efex`
// (65 ... 70). Each runs in slot 0 of the effect queue and takes one step per screen update.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/text.h"
#include "graphics/blit.h"
#include "graphics/dirty_rect.h"
#include "graphics/graphics.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "graphics/sprite.h"
#include "graphics/virtual_screen.h"

namespace nem {

namespace {

// Starts the picture effects of the script and plays them frame by frame until they end. Ef and
// Efex turn script arguments into a slot of the effect queue and hold the script through the wait
// state; SpriteEffectStep then reads slot 0 on each call and works out the frame from the clock or
// from effect_step_. Intermediate frames leave the positions in the sprite records alone and are
// drawn with temporary ones, on the front screen directly or by way of the back screen. When an
// effect ends, final positions and hidden sprites must be in the records before the closing
// redraw, and after it the wait and the save lock are released.
constexpr int32_t kW = 1280, kH = 720;
constexpr int32_t kNonX = 0xFFF3;  // the "NON" x code: keep the sprite's x

// How far the anchor moves an x position: half the width for anchor 1, the whole for anchor 2.
int32_t AnchorShift(const ImageRecord& s) {
  return s.anchor == 1 ? s.width / 2 : s.anchor == 2 ? s.width : 0;
}

// t x scale / D, truncated toward zero, without overflow; D is above 0.
int32_t Ratio(int64_t t, int64_t scale, int32_t d) {
  return static_cast<int32_t>(t * scale / d);
}

struct Offset {
  int32_t dx, dy;
};
// Each entry is a displacement from the sprite's own place, not from the previous step, because
// OffsetPicture adds it to the recorded position. With y growing downward the first table goes
// down, right, up, left; the second swaps right and left.
constexpr Offset kRoundOneWay[4] = {{0, 8}, {8, 0}, {0, -8}, {-8, 0}};
constexpr Offset kRoundOtherWay[4] = {{0, 8}, {-8, 0}, {0, -8}, {8, 0}};

// The `ef` types that accept sprite -1, meaning the whole picture. A type listed here must work
// without a sprite record, since Ef then has a null pointer for it.
bool WholePictureType(int32_t type) {
  return (type >= 11 && type <= 12) || (type >= 16 && type <= 29);
}

// The queued move (68 ... 70) of sprite `number`: the first of slots 1 ... 7 that has one.
const EffectSlot* QueuedMove(const EffectQueue& q, int number) {
  // The search begins at slot 1 because slot 0 holds the playback itself. If a sprite was queued
  // twice, the lower slot wins and the later move is ignored.
  for (int i = 1; i < EffectQueue::kSlots; ++i) {
    const EffectSlot& s = q.Slot(i);
    if (s.effect >= 68 && s.effect <= 70 && s.target == number) return &s;
  }
  return nullptr;
}

void CopyScreenTo(VirtualScreen& from, VirtualScreen& to) {
  BlitCopy(from.buffer(), to.buffer(), 0, 0, kW, kH, 0, 0);
}

}  // namespace

// Callers store this value in a slot and later use it only as a difference from the current time.
int32_t Scene::NowMs() const {
  return static_cast<int32_t>(g_.platform.clock().TimeGetTime());
}

// Undoes HoldForEffect. A wait of kWaitVoiceChannel is left as it is, so the end of the effect
// does not release a wait that also belongs to a voice; any other wait is reduced to its
// kWaitSkipping part. The step counter goes back to 0 because the next counted effect starts from
// it.
void Scene::EndSpriteEffect() {
  effect_step_ = 0;
  uint32_t& wait = g_.flags.wait_state;
  if (wait != kWaitVoiceChannel) wait &= kWaitSkipping;
  effects.Pop();
  g_.flags.SetSaveLoadAllowedInNormalPlay(1);
}

// kWaitVoiceEffect becomes kWaitVoiceChannel, the one state that EndSpriteEffect does not clear;
// every other state is overwritten by kWaitVoice. Saving and loading stay locked until the effect
// ends.
void Scene::HoldForEffect() {
  uint32_t& wait = g_.flags.wait_state;
  wait = wait == kWaitVoiceEffect ? kWaitVoiceChannel : kWaitVoice;
  g_.flags.SetSaveLoadAllowedInNormalPlay(0);
}

// Draws the layer 0 sprites in table order straight onto the front screen, handing the one at
// index `target` to the callback so that it can be drawn moved, faded or deformed. The back and
// scene screens are not drawn to, and layers 1 and 2 are left out. The callback is not called when
// the target has no picture or lies in another layer.
void Scene::FrontPass(int target, const std::function<void(ImageRecord&, CBuffer&)>& draw_target) {
  CBuffer& front = g_.screens.front().buffer();
  for (int i = 0; i < SpriteCount(); ++i) {
    ImageRecord& s = *sprites_[i];
    if (!s.HasPicture() || s.layer != 0) continue;
    if (i == target)
      draw_target(s, front);
    else
      DrawSprite(s, i, s.x, s.y, front, s.frame, s.strip, 255, false);
  }
  DrawWeatherAndOverlay(front, true);
}

// Callers must first store the final position or hide the sprite, because this redraw works from
// the records. It then brings the window and front screens level with the back screen, replacing
// what the effect drew on the front.
void Scene::SettlePass() {
  // The whole redraw also puts the system sprites and buttons back on the back screen.
  RedrawAllSprites();
  CopyScreenTo(g_.screens.back(), g_.screens.window());
  CopyScreenTo(g_.screens.back(), g_.screens.front());
}

// Lets the quake steps skip a full clear of the screens. The record at index 0 is read without a
// check, so the sprite table must not be empty.
bool Scene::BackgroundClearsItself() const {
  // Such a background fills what it leaves uncovered with black when it is drawn, and the scene
  // it lands on is copied whole onto the back screen.
  const ImageRecord& bg = *sprites_[0];
  return bg.HasPicture() && bg.layer == 0 && (bg.kind == 24 || bg.kind == 1);
}

// Redraws the picture with one sprite displaced, or every layer 0 sprite when the target is -1.
// The records keep their positions, so a call with offsets 0, 0 puts the picture back.
void Scene::OffsetPicture(int target, int32_t dx, int32_t dy, bool alternate) {
  CBuffer& back = g_.screens.back().buffer();
  if (!BackgroundClearsItself()) {
    g_.screens.back().Fill(0);
    g_.screens.scene().Fill(0);
  }
  int counted = 0;
  for (int i = 0; i < SpriteCount(); ++i) {
    ImageRecord& s = *sprites_[i];
    if (!s.HasPicture()) continue;
    // Sprites without a picture are not counted, so gaps in the table do not disturb the
    // alternating pattern. With dx 8 and dy 4 the first four pictures move by (8, 4), (8, -4),
    // (-8, 4) and (-8, -4), and then the pattern repeats.
    const int n = counted++;
    int32_t x = s.x, y = s.y;
    const bool moved = target == -1 ? s.layer == 0 : i == target;
    if (moved) {
      int32_t ox = dx, oy = dy;
      if (alternate && target == -1) {
        ox = n % 4 >= 2 ? -dx : dx;
        oy = n % 2 == 1 ? -dy : dy;
      }
      x += ox;
      y += oy;
    }
    // With the back screen as target and the scene flag set, DrawSprite sends layer 0 to the scene
    // screen and calls FinishScene after the last normal sprite. It recognises that sprite by its
    // number, so the real index has to be passed.
    DrawSprite(s, i, x, y, back, s.frame, s.strip, 255, true);
  }
  CopyScreenTo(g_.screens.back(), g_.screens.front());
}

// Shakes without black edges: instead of moving the picture, it enlarges a slightly smaller part
// of the scene to the full screen. For dx -8 and dy 4 the part starts at (0, 8) and measures 1264
// x 712, so it stays inside the 1280 x 720 scene. Offsets 0, 0 take the whole scene.
void Scene::ZoomQuakePicture(int32_t dx, int32_t dy) {
  CBuffer& scene = g_.screens.scene().buffer();
  CBuffer& back = g_.screens.back().buffer();
  if (!BackgroundClearsItself()) g_.screens.scene().Fill(0);
  int i = 0;
  for (; i < SpriteCount(); ++i) {
    ImageRecord& s = *sprites_[i];
    // The index is kept after the loop: sprites from the first one of layer 1 or 2 onward are
    // drawn later, unscaled, over the enlarged scene and the weather.
    if (s.layer == 1 || s.layer == 2) break;
    if (s.HasPicture()) DrawSprite(s, i, s.x, s.y, scene, s.frame, s.strip, 255, false);
  }
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  BlitScaled(scene, back, 0, 0, kW, kH, dx >= 0 ? 2 * ax : 0, dy >= 0 ? 2 * ay : 0, kW - 2 * ax, kH - 2 * ay,
             false);
  DrawWeatherAndOverlay(back, true);
  for (; i < SpriteCount(); ++i) {
    ImageRecord& s = *sprites_[i];
    if (s.HasPicture()) DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, false);
  }
  CopyScreenTo(g_.screens.back(), g_.screens.front());
}

// Deforms the whole picture (target -1) or one sprite by `m` eighths of the full amount; 0 leaves
// it undeformed. The whole-picture branch only reads the scene screen, so each step starts from
// the undistorted picture and errors do not add up.
void Scene::SquashPicture(int e, int target, int32_t m) {
  CBuffer& front = g_.screens.front().buffer();
  if (target == -1) {
    const CBuffer& scene = g_.screens.scene().buffer();
    // At m = 4, g is 180, h is 320 and r is 90. Effect 54 then blackens the top 180 rows and
    // squeezes the middle 960 columns, from column 160, into the 540 rows below. Effects 54 to 57
    // leave a black band at one edge; 58 to 61 fill the screen from a smaller source, which
    // stretches the picture away from one fixed edge.
    const int32_t g = m * 360 / 8, h = m * 640 / 8, r = g >> 1;
    switch (e) {
      case 54:
        BlitFill(front, 0, 0, kW, g, 0);
        BlitScaled(scene, front, 0, g, kW, kH - g, h / 2, 0, kW - h, kH, false);
        break;
      case 55:
        BlitFill(front, 0, kH - g, kW, g, 0);
        BlitScaled(scene, front, 0, 0, kW, kH - g, h / 2, 0, kW - h, kH, false);
        break;
      case 56:
        BlitFill(front, kW - h, 0, h, kH, 0);
        BlitScaled(scene, front, 0, 0, kW - h, kH, 0, r, kW, kH - g, false);
        break;
      case 57:
        BlitFill(front, 0, 0, h, kH, 0);
        BlitScaled(scene, front, h, 0, kW - h, kH, 0, r, kW, kH - g, false);
        break;
      case 58:
        BlitScaled(scene, front, 0, 0, kW, kH, 0, r, kW, kH - r, false);
        break;
      case 59:
        BlitScaled(scene, front, 0, 0, kW, kH, 0, 0, kW, kH - r, false);
        break;
      case 60:
        BlitScaled(scene, front, 0, 0, kW, kH, 0, 0, kW - h, kH, false);
        break;
      default:
        BlitScaled(scene, front, 0, 0, kW, kH, h / 2, 0, kW - h / 2, kH, false);
        break;
    }
    return;
  }
  FrontPass(target, [&](ImageRecord& s, CBuffer& dst) {
    BlitSpan b;
    const bool still = StillSpriteBlit(s, s.x, s.y, s.frame, s.strip, b);
    const size_t plane = static_cast<size_t>(std::max<int32_t>(s.width, 0)) * std::max<int32_t>(s.height, 0);
    if (!still || (s.kind != 24 && s.kind != 32) || s.pixels.size() < plane || b.width <= 0 ||
        b.height <= 0) {
      // No deformation is defined for the other kinds: the sprite is drawn as it is.
      DrawSprite(s, target, s.x, s.y, dst, s.frame, s.strip, 255, false);
      return;
    }
    const int32_t L = b.dx, T = b.dy, W = b.width, H = b.height;
    // u and v are shares of half the size, U and V of the full size. For a 200 x 400 sprite at m =
    // 4 they are 50, 100, 100 and 200: effect 54 gives a 300 x 300 rectangle moved 50 left and 100
    // down, so the bottom edge and the horizontal centre stay where they were.
    const int32_t u = (W >> 1) * m / 8, v = (H >> 1) * m / 8, U = W * m / 8, V = H * m / 8;
    int32_t x = L, y = T, w = W, h = H;
    switch (e) {
      case 54:
        x = L - u, y = T + v, w = W + U, h = H - v;
        break;
      case 55:
        x = L - u, w = W + U, h = H - v;
        break;
      case 56:
        y = T - v, w = W - u, h = H + V;
        break;
      case 57:
        x = L + u, y = T - v, w = W - u, h = H + V;
        break;
      case 58:
        y = T - v, h = H + v;
        break;
      case 59:
        h = H + v;
        break;
      case 60:
        w = W + u;
        break;
      default:
        x = L - u, w = W + u;
        break;
    }
    if (w <= 0 || h <= 0) return;
    CBuffer src;
    src.Wrap(s.width, 32, s.height, s.pixels.data(), dst.mmx());
    BlitScaled(src, dst, x, y, w, h, b.sx, b.sy, W, H, s.kind == 32);
  });
}

// The cut runs diagonally from column 1200 in the top row to column 481 in the bottom row. Pixels
// right of it are copied unchanged; the part left of it slides down and to the left along the cut
// by `shift`. With a shift of 45, pixel (100, 100) comes from (145, 55), and the top 45 rows left
// of the cut turn black.
void Scene::TearPicture(int32_t shift) {
  const CBuffer& scene = g_.screens.scene().buffer();
  CBuffer& front = g_.screens.front().buffer();
  for (int32_t y = 0; y < kH; ++y) {
    const int32_t edge = 1200 - y;
    uint32_t* d = front.Row32(y);
    const uint32_t* same = scene.Row32(y);
    std::copy(same + edge, same + kW, d + edge);
    const int32_t from_row = y - shift;
    for (int32_t x = 0; x < edge; ++x) {
      const int32_t from_x = x + shift;
      d[x] = from_row >= 0 && from_x < kW ? scene.Row32(from_row)[from_x] : 0;
    }
  }
}

// Works backwards: for each pixel of the sprite's rectangle it looks up the source pixel that the
// rotation brings there, which leaves no holes. The centre is relative to the sprite's top left
// corner, and positive degrees turn clockwise on the screen.
void Scene::TurnedSprite(ImageRecord& s, CBuffer& dst, int32_t cx, int32_t cy, double degrees) {
  const int32_t w = s.width, h = s.height;
  const size_t plane = static_cast<size_t>(std::max<int32_t>(w, 0)) * std::max<int32_t>(h, 0);
  if ((s.kind != 24 && s.kind != 32) || s.pixels.size() < plane || plane == 0) {
    // Number -1 keeps DrawSprite from taking the sprite for the background, which could blacken
    // the screen first.
    DrawSprite(s, -1, s.x, s.y, dst, s.frame, s.strip, 255, false);
    return;
  }
  const double radians = degrees * 6.283185307 / 360.0;
  // Sine and cosine are fixed-point numbers in units of 1/128, undone by the shift by 7 below. At
  // 90 degrees they are 128 and 0, so the pixel 10 to the right of the centre shows the one 10
  // above it.
  const auto sn = static_cast<int32_t>(std::sin(radians) * 128.0);
  const auto cs = static_cast<int32_t>(std::cos(radians) * 128.0);
  // Only the sprite's own rectangle, clipped to the screen, is written.
  const int32_t j0 = std::max(0, -s.x), j1 = std::min(w, kW - s.x);
  const int32_t i0 = std::max(0, -s.y), i1 = std::min(h, kH - s.y);
  if (j0 >= j1 || i0 >= i1) return;
  std::vector<uint32_t> turned;
  if (s.kind == 32) turned.assign(static_cast<size_t>(j1 - j0) * (i1 - i0), 0);
  for (int32_t i = i0; i < i1; ++i) {
    uint32_t* d = dst.Row32(s.y + i) + s.x;
    for (int32_t j = j0; j < j1; ++j) {
      const int32_t px = cx + (((j - cx) * cs + (i - cy) * sn) >> 7);
      const int32_t py = cy + (((i - cy) * cs - (j - cx) * sn) >> 7);
      // Where the source falls outside the picture, a kind 24 sprite leaves what is already on the
      // screen, and the buffer of a kind 32 sprite stays 0.
      if (px < 0 || px >= w || py < 0 || py >= h) continue;
      const uint32_t p = s.pixels[static_cast<size_t>(py) * w + px];
      if (s.kind == 24)
        d[j] = p;
      else
        turned[static_cast<size_t>(i - i0) * (j1 - j0) + (j - j0)] = p;
    }
  }
  if (s.kind == 32) {
    CBuffer src;
    src.Wrap(j1 - j0, 32, i1 - i0, turned.data(), dst.mmx());
    BlitAlpha(src, dst, s.x + j0, s.y + i0, j1 - j0, i1 - i0, 0, 0);
  }
}

// Returns true when slot 0 held an effect handled here and a frame was drawn, false when it did
// not. Finishing() makes a running effect jump to its end state in this same call.
bool Scene::SpriteEffectStep() {
  const int e = effects.CurrentEffect();
  if (e < 39 || e > 70) return false;
  composed_ = false;
  // The slot's fields change meaning with the effect. For 43 to 47 `start` is the duration and `e`
  // the start time; for 64 `c` is the duration, `d` the start time and `start` the direction; for
  // 65 to 67 `target` is the duration and `a` the start time. A change here needs the matching
  // change in Ef or Efex.
  EffectSlot& slot = effects.Current();
  const bool finish = Finishing();
  const int32_t now = NowMs();
  ImageRecord* target = Sprite(slot.target);
  // Used by the shakes and quakes alone: their message window stays open while the picture under
  // it is redrawn, so the text has to be drawn again after each step.
  auto redraw_page = [&] { g_.text.RedrawOpenWindowText(); };

  if (e >= 39 && e <= 42) {
    // Slides: the distance covered so far; a negative distance slides the other way.
    const int32_t d = std::max(slot.d, 1);
    const int64_t dist = std::abs(static_cast<int64_t>(slot.c));
    const int64_t t = std::max<int64_t>(0, static_cast<uint32_t>(now - slot.start));
    const int64_t q = std::min<int64_t>(dist, t * dist / d);
    const int32_t sign = slot.c < 0 ? -1 : 1;
    // Effects 40 and 42 reverse the direction, and so does a negative distance. With c = -300 and
    // a duration of 1000 ms, effect 39 stands at -150 after 500 ms and effect 40 at +150.
    const int32_t step = static_cast<int32_t>(q) * sign * (e == 40 || e == 42 ? -1 : 1);
    const bool horizontal = e <= 40;
    const int32_t x = slot.a + (horizontal ? step : 0), y = slot.b + (horizontal ? 0 : step);
    if (q < dist && !finish) {
      FrontPass(slot.target, [&](ImageRecord& s, CBuffer& dst) {
        DrawSprite(s, slot.target, x, y, dst, s.frame, s.strip, 255, false);
      });
      return true;
    }
    // Computed from the full distance rather than the current step, so a slide cut short still
    // lands on its end point.
    const int32_t end =
        (horizontal ? slot.a : slot.b) + sign * static_cast<int32_t>(dist) * (e == 40 || e == 42 ? -1 : 1);
    if (target) (horizontal ? target->x : target->y) = static_cast<int16_t>(end);
    SettlePass();
    EndSpriteEffect();
    return true;
  }

  if (e >= 43 && e <= 45) {
    const int32_t d = std::max(slot.start, 1);
    const int64_t t = std::max(0, now - slot.e);
    // Progress from 0 to 255, which also serves as opacity: 43 stays opaque, 44 fades in, 45 fades
    // out. Halfway through, p is 127, so 44 draws at 127 and 45 at 128. Here `c` and `d` are
    // distances from the start position.
    int32_t p = Ratio(t, 255, d);
    const bool going = e == 45 ? 255 - p > 0 : p < 255;
    if (going && !finish) {
      const int32_t x = slot.a + Ratio(t, slot.c, d), y = slot.b + Ratio(t, slot.d, d);
      const int32_t opacity = e == 43 ? 255 : e == 44 ? p : 255 - p;
      FrontPass(slot.target, [&](ImageRecord& s, CBuffer& dst) {
        DrawSprite(s, slot.target, x, y, dst, s.frame, s.strip, opacity, false);
      });
      return true;
    }
    if (target) {
      target->x = static_cast<int16_t>(slot.a + slot.c);
      target->y = static_cast<int16_t>(slot.b + slot.d);
    }
    if (e == 45) HideCharacter(slot.target);
    SettlePass();
    EndSpriteEffect();
    return true;
  }

  if (e == 46 || e == 47) {
    const int32_t d = std::max(slot.start, 1);
    const int64_t t = std::max(0, now - slot.e);
    const int32_t p = e == 46 ? Ratio(t, 255, d) : 255 - Ratio(t, 255, d);
    // The two images stand `o` to either side of the sprite's place. Effect 46 brings them
    // together while they fade in, 47 parts them while they fade out. With c = 100, a quarter of
    // the way through 46 has an offset of 75 at opacity 63, and 47 an offset of 25 at opacity 192.
    const int32_t o = e == 46 ? slot.c - Ratio(t, slot.c, d) : Ratio(t, slot.c, d);
    const bool going = e == 46 ? p < 255 : p > 0;
    if (going && !finish) {
      FrontPass(slot.target, [&](ImageRecord& s, CBuffer& dst) {
        DrawSprite(s, slot.target, slot.a + o, slot.b, dst, s.frame, s.strip, p, false);
        DrawSprite(s, slot.target, slot.a - o, slot.b, dst, s.frame, s.strip, p, false);
      });
      return true;
    }
    if (target) {
      target->x = static_cast<int16_t>(slot.a);
      target->y = static_cast<int16_t>(slot.b);
    }
    if (e == 47) HideCharacter(slot.target);
    SettlePass();
    EndSpriteEffect();
    return true;
  }

  if (e >= 48 && e <= 51) {
    const int32_t steps = e <= 49 ? 6 : 4;
    const int32_t k = effect_step_;
    if (k < steps && !finish) {
      Offset o{};
      if (e == 48) o = {k % 2 == 0 ? -8 : 8, 0};
      if (e == 49) o = {0, k % 2 == 0 ? -8 : 8};
      if (e == 50) o = kRoundOneWay[k % 4];
      if (e == 51) o = kRoundOtherWay[k % 4];
      OffsetPicture(slot.target, o.dx, o.dy, false);
      ++effect_step_;
      redraw_page();
      // The last offset step also puts the picture back, so a shake of n steps takes n updates.
      if (effect_step_ < steps) return true;
    }
    OffsetPicture(slot.target, 0, 0, false);
    EndSpriteEffect();
    redraw_page();
    return true;
  }

  if (e == 52 || e == 53 || e == 63) {
    const int32_t ax = slot.a, ay = slot.b, steps = slot.c, d = slot.d;
    const int32_t k = effect_step_;
    const bool zoom = e == 63 && slot.target == -1;
    // Ends on whichever comes first, the duration or the step count. A duration under 33 ms gives
    // 0 steps and ends here at once, which also keeps the divisions by `steps` below from dividing
    // by zero.
    if (now - slot.start > d || k >= steps || finish) {
      effect_step_ = steps;
      if (zoom)
        ZoomQuakePicture(0, 0);
      else
        OffsetPicture(slot.target, 0, 0, false);
      EndSpriteEffect();
      redraw_page();
      return true;
    }
    // The swing shrinks evenly to nothing: an amplitude of 20 over 10 steps is down to 10 at step
    // 5.
    const auto x = static_cast<int32_t>(static_cast<float>(ax - static_cast<double>(ax) / steps * k));
    const auto y = static_cast<int32_t>(static_cast<float>(ay - static_cast<double>(ay) / steps * k));
    Offset o{};
    // The larger amplitude's axis changes sign on every step, the other on every second one. When
    // ay <= ax, x runs -, +, -, + while y runs -, -, +, +; otherwise the two roles are exchanged.
    switch (k % 4) {
      case 0:
        o = {-x, -y};
        break;
      case 1:
        o = ay <= ax ? Offset{x, -y} : Offset{-x, y};
        break;
      case 2:
        o = ay <= ax ? Offset{-x, y} : Offset{x, -y};
        break;
      default:
        o = {x, y};
        break;
    }
    if (zoom)
      ZoomQuakePicture(o.dx, o.dy);
    else
      OffsetPicture(slot.target, o.dx, o.dy, e == 53);
    ++effect_step_;
    redraw_page();
    return true;
  }

  if (e >= 54 && e <= 62) {
    const int32_t k = effect_step_;
    // Counted in updates, not in time. The squash amount rises 0 to 8 and falls back to 1, and
    // SettlePass supplies the final undeformed picture in the sixteenth update. The tear grows by
    // 45 pixels a step up to 315 and holds there.
    if (k < 16 && !finish) {
      if (e == 62)
        TearPicture((k <= 7 ? k : 7) * 45);
      else
        SquashPicture(e, slot.target, k <= 7 ? k : 16 - k);
      ++effect_step_;
      if (effect_step_ < 16) return true;
    }
    SettlePass();
    EndSpriteEffect();
    return true;
  }

  if (e == 64) {
    const int32_t d = std::max(slot.c, 1);
    const int32_t p = Ratio(std::max(0, now - slot.d), 255, d);
    if (p < 255 && !finish) {
      // Progress 255 corresponds to 180 degrees, so 128 is a little over 90. Direction 0 turns
      // anticlockwise and 1 clockwise; with another value the sprite stands still until the time
      // is up and is then hidden.
      const double degrees = std::clamp(p, 1, 255) * 0.7058823704719543;
      const int32_t direction = slot.start;
      FrontPass(slot.target, [&](ImageRecord& s, CBuffer& dst) {
        if (direction != 0 && direction != 1) {
          DrawSprite(s, slot.target, s.x, s.y, dst, s.frame, s.strip, 255, false);
          return;
        }
        TurnedSprite(s, dst, slot.a, slot.b, direction == 0 ? -degrees : degrees);
      });
      return true;
    }
    HideCharacter(slot.target);
    SettlePass();
    EndSpriteEffect();
    return true;
  }

  if (e >= 65 && e <= 67) {
    const int32_t d = std::max(slot.target, 1);
    const int64_t t = std::max(0, now - slot.a);
    const int32_t p = e == 67 ? 255 - Ratio(t, 255, d) : Ratio(t, 255, d);
    const bool going = e == 67 ? p > 0 : p < 255;
    CBuffer& front = g_.screens.front().buffer();
    if (going && !finish) {
      for (int i = 0; i < SpriteCount(); ++i) {
        ImageRecord& s = *sprites_[i];
        if (!s.HasPicture() || s.layer != 0) continue;
        const EffectSlot* move = QueuedMove(effects, i);
        if (!move) {
          DrawSprite(s, i, s.x, s.y, front, s.frame, s.strip, 255, false);
          continue;
        }
        // In a queued move `c` and `d` are the end position, not a distance, hence the
        // subtraction. All moves share the playback's clock: from 100 to 300, halfway through, x
        // is 200.
        const int32_t x = move->a + Ratio(t, move->c - move->a, d),
                      y = move->b + Ratio(t, move->d - move->b, d);
        DrawSprite(s, i, x, y, front, s.frame, s.strip, e == 65 ? 255 : p, false);
      }
      DrawWeatherAndOverlay(front, true);
      return true;
    }
    for (int i = 0; i < SpriteCount(); ++i) {
      const EffectSlot* move = QueuedMove(effects, i);
      if (!move) continue;
      ImageRecord& s = *sprites_[i];
      // Hiding depends on the queued move's own effect, whereas the fading above depends on the
      // playback's effect.
      if (move->effect == 70) HideCharacter(i);
      s.x = static_cast<int16_t>(move->c);
      s.y = static_cast<int16_t>(move->d);
    }
    SettlePass();
    effect_step_ = 0;
    uint32_t& wait = g_.flags.wait_state;
    if (wait != kWaitVoiceChannel) wait &= kWaitSkipping;
    // Clear rather than Pop, since the moves in the later slots are used up too; left in the
    // queue, they would be picked up again by the next playback.
    effects.Clear();
    g_.flags.SetSaveLoadAllowedInNormalPlay(1);
    return true;
  }
  // 68 ... 70 are moves waiting for their playback; in slot 0 they do nothing.
  return false;
}

Scene::EffectResult Scene::Ef(const EfArgs& a) {
  const int32_t type = a.type;
  const bool starts = (type >= 1 && type <= 9) || type == 11 || type == 12 || (type >= 16 && type <= 30);
  // Types that start nothing leave the game as it was: holding the script for an effect that
  // never comes would stop it for good.
  if (!starts) return EffectResult::kNothing;
  ImageRecord* s = Sprite(a.sprite);
  // After this check `s` can be null only for the whole-picture types; the other branches
  // dereference it.
  if (!s && !(a.sprite == -1 && WholePictureType(type))) return EffectResult::kBadSprite;
  const int32_t d = a.d > 0 ? a.d : 1000;
  const int32_t now = NowMs();
  const int n = a.sprite;
  effect_step_ = 0;
  if (type >= 1 && type <= 4) {
    effects.Start(38 + type, n, a.a3 - AnchorShift(*s), a.a4, a.a5, d, now);
  } else if (type >= 5 && type <= 7) {
    // The character is shown before the anchor shift reads the picture's width and before the
    // start position is taken from the record.
    if (type == 6) ShowCharacter(n, a.a7, a.name, a.a8, 0, 0);
    const int32_t x = a.a3 - AnchorShift(*s);
    effects.Start(38 + type, n, s->x, s->y, x - s->x, a.a4 - s->y, d, now);
  } else if (type == 8 || type == 9) {
    if (type == 8) ShowCharacter(n, a.a3, a.name, a.a4, 0, 0);
    effects.Start(38 + type, n, s->x, s->y, a.a7, 0, d, now);
  } else if (type == 11 || type == 12) {
    effects.Start(37 + type, n, 0, 0, 0, 0, 0);
  } else if (type == 16 || type == 17) {
    effects.Start(34 + type, n, 0, 0, 0, 0, 0);
  } else if (type == 18 || type == 19 || type == 29) {
    // The raw duration is used here, without the default of 1000 ms. It allows one step per 33 ms,
    // so 1000 ms gives 30 steps.
    effects.Start(type == 29 ? 63 : 34 + type, n, a.a3, a.a4, a.a5 / 33, a.a5, now);
  } else if (type >= 20 && type <= 28) {
    effects.Start(type + 34, n, 0, 0, 0, 0, 0);
  } else {  // 30: the centre is given from the anchor point
    effects.Start(64, n, a.a3 + AnchorShift(*s), a.a4, d, now, a.a5);
  }
  if ((type >= 11 && type <= 19) || type == 29) {
    // The window stays on screen while the picture shakes (the text system keeps it open).
  } else {
    g_.text.MarkWindowsClosed();
    g_.flags.redraw_pending = 1;
  }
  HoldForEffect();
  return EffectResult::kStarted;
}

// Works in two stages: types 11 to 13 each queue a move for one sprite and let the script run on,
// then types 1 to 3 start the playback of all queued moves together and hold the script.
Scene::EffectResult Scene::Efex(const EfexArgs& a) {
  const int32_t type = a.type;
  if (type >= 1 && type <= 3) {
    // The playback takes slot 0 without dropping the queued moves behind it. A duration that is
    // not above 0 is 1000 ms.
    effects.Queue(64 + type, a.a3 > 0 ? a.a3 : 1000, NowMs(), 0, 0, 0);
    effect_step_ = 0;
    g_.text.MarkWindowsClosed();
    g_.flags.redraw_pending = 1;
    HoldForEffect();
    return EffectResult::kStarted;
  }
  if (type < 11 || type > 13) return EffectResult::kNothing;
  ImageRecord* s = Sprite(a.sprite);
  if (!s) return EffectResult::kBadSprite;
  if (type == 12) ShowCharacter(a.sprite, a.a6, a.name, a.a7, 0, 0);
  // The code that keeps the present x is honoured for types 11 and 13; type 12 takes its x
  // argument as a position. The start position is fixed when the move is queued, not when the
  // playback begins.
  const int32_t x1 = type != 12 && a.a3 == kNonX ? s->x : a.a3 - AnchorShift(*s);
  effects.Queue(57 + type, a.sprite, s->x, s->y, x1, a.a4);
  return EffectResult::kStarted;
}

}  // namespace nem
