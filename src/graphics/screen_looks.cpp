// Screen-wide looks: colour filter mode, fill colour, raster wave and overlay picture.
#include "graphics/screen_looks.h"

#include <algorithm>
#include <cstdint>

#include "core/text.h"
#include "graphics/blit.h"
#include "graphics/colour_filter.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/image_record.h"
#include "graphics/overlay.h"
#include "graphics/raster.h"
#include "graphics/scene.h"

namespace nem {

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720;
constexpr int32_t kMaxAmplitude = 64, kMinAmplitude = -2;
// The `raster 0` wait runs at most this many updates.
constexpr int kRasterEndUpdates = 150;

}  // namespace

ScreenLooks::ScreenLooks(Graphics& g) : g_(g) {
  g_.images.color_filter = [this](ImageRecord& record) { ApplyFilter(record); };
}

void ScreenLooks::ResetForTitle() {
  raster_state = 0;
  overlay_.state = 0;
  filter_mode = 0;
}

// ---- colour filter ------------------------------------------------------------------------------

void ScreenLooks::ApplyFilter(ImageRecord& record, int32_t mode) {
  if (mode == 0 || !record.HasPicture()) return;
  switch (record.kind) {
    case 24:
    case 32:
    case 1:
    case 3:
      // Kinds 1 and 3 hold every frame of the strip in the pixels.
      ApplyColourFilter(mode, record.pixels.data(), record.pixels.size());
      break;
    case 2:
      // The parts and the groups' restore patches; the pixels of a kind-2 record are not drawn.
      for (auto& part : record.parts) ApplyColourFilter(mode, part.data(), part.size());
      break;
    default:
      break;  // 8-bit kinds keep their palette colours
  }
}

void ScreenLooks::Mono(int32_t n) {
  // The largest number stays the largest mode (grey) instead of wrapping round to "off".
  filter_mode = n == INT32_MAX ? n : n + 1;
  if (n == -1) return;
  Scene& scene = g_.scene;
  for (int i = 0; i < scene.SpriteCount(); ++i) {
    ImageRecord* s = scene.Sprite(i);
    if (s && s->HasPicture() && s->layer == 0) ApplyFilter(*s, filter_mode);
  }
}

void ScreenLooks::Fill(int32_t a, int32_t b, int32_t c) {
  g_.scene.HideBackground();
  g_.scene.fill_colour = (static_cast<uint32_t>(a) & 0xFF) << 16 | (static_cast<uint32_t>(b) & 0xFF) << 8 |
                         (static_cast<uint32_t>(c) & 0xFF);
}

// ---- raster wave --------------------------------------------------------------------------------

void ScreenLooks::Raster(int32_t n) {
  if (n != 0) {
    raster_state = 1;
    if (n >= 1 && n <= 3) raster_type = n - 1;
    return;
  }
  raster_state = 3;
  const int mode = g_.flags.text_mode;
  const ImageRecord* bg = g_.scene.Sprite(0);
  if (IsSkipping(mode) || !bg || !bg->HasPicture()) {
    amplitude = 0;
    phase = 0;
    return;
  }
  // Frames keep running until the wave has ended.
  uint32_t last = g_.loop.Ticks();
  int updates = 0;
  while (raster_state != 0 && updates < kRasterEndUpdates && g_.loop.PumpMessage()) {
    const uint32_t now = g_.loop.Ticks();
    if (now - last > 32) {
      last = now;
      g_.scene.ScreenUpdate();
      ++updates;
    }
  }
}

void ScreenLooks::DrawRaster(const CBuffer& src, CBuffer& dst) {
  if (raster_state == 1) {
    raster_state = 2;
    amplitude = 0;
    phase = 0;
  }
  const bool ending = raster_state == 3;
  switch (raster_type) {
    case 0:
      amplitude = std::clamp(ending ? amplitude - 4 : amplitude, kMinAmplitude, kMaxAmplitude);
      DrawHorizontalWave(src, dst, amplitude, phase);
      return;
    case 1:
    case 2:
      if (ending) {
        raster_state = 0;
        break;
      }
      if (raster_type == 1)
        DrawBandWobble(src, dst, band_phase);
      else
        DrawJitter(src, dst, jitter);
      return;
    default:
      break;
  }
  BlitCopy(src, dst, 0, 0, dst.width(), dst.height(), 0, 0);
}

void ScreenLooks::StepRaster() {
  if (raster_state == 0) return;
  switch (raster_type) {
    case 0:
      if (amplitude != kMaxAmplitude) amplitude += 2;
      phase = phase >= 63 ? 0 : phase + 1;
      if (raster_state == 3 && amplitude <= 0) {
        amplitude = 0;
        raster_state = 0;
      }
      break;
    case 1:
      band_phase = band_phase >= 32 ? 0 : band_phase + 1;
      break;
    case 2:
      jitter = jitter >= 32 ? 0 : jitter + 1;
      break;
    default:
      break;
  }
}

// ---- overlay picture ----------------------------------------------------------------------------

bool ScreenLooks::LoadOverlay(std::string_view name) {
  overlay_.picture.Release();
  overlay_.pixels = {};
  overlay_.width = overlay_.height = 0;
  std::optional<Bitmap32> picture = g_.images.LoadOverlayPicture(name);
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->pixels.size() < static_cast<size_t>(picture->width) * picture->height)
    return false;
  overlay_.width = picture->width;
  overlay_.height = picture->height;
  overlay_.pixels = std::move(picture->pixels);
  overlay_.picture.Wrap(overlay_.width, 32, overlay_.height, overlay_.pixels.data());
  return true;
}

void ScreenLooks::Filter(int32_t n, std::string_view name, int32_t dx, int32_t dy) {
  if (n == 0) {
    if (overlay_.state == 1) overlay_.state = 2;
    return;
  }
  overlay_.dx = dx;
  overlay_.dy = dy;
  if (n != 1) return;
  if (!LoadOverlay(name)) {
    // Nothing left to draw: the overlay is off until a picture loads.
    overlay_.state = 0;
    return;
  }
  overlay_.state = 1;
  overlay_.opacity = 1;
  overlay_.x = overlay_.width;
  overlay_.y = overlay_.height;
  overlay_.name.assign(name.substr(0, 31));
  overlay_.fade_due = true;
}

void ScreenLooks::RestoreOverlay(int32_t state, std::string_view name, int32_t dx, int32_t dy) {
  overlay_.dx = dx;
  overlay_.dy = dy;
  overlay_.state = 0;
  if (state == 0 || name.empty()) return;
  Filter(1, name, dx, dy);
  if (overlay_.state != 0 && state == 2) overlay_.state = 2;
}

// The fade belongs to the start of an advancing update; composition draws, then steps, so the
// fade of an update is made by the first draw after the previous step.
void ScreenLooks::DrawOverlay(CBuffer& dst) {
  Overlay& o = overlay_;
  if (o.fade_due) {
    o.fade_due = false;
    if (o.state == 1) {
      o.opacity += (255 - o.opacity) / 4;
    } else if (o.state == 2) {
      o.opacity -= o.opacity / 4;
      if (o.opacity < 16) o.opacity = 0;
    }
  }
  const bool effects_off_set = effects_off != nullptr && *effects_off == 1;
  if (o.state != 0 && !effects_off_set && o.width >= kScreenW && o.height >= kScreenH)
    DrawOverlayTiles(o.picture, dst, o.x, o.y, o.opacity);
  if (o.opacity == 0) o.state = 0;
}

void ScreenLooks::StepOverlay() {
  Overlay& o = overlay_;
  o.x = ScrollOverlay(o.x, o.dx, o.width, kScreenW);
  o.y = ScrollOverlay(o.y, o.dy, o.height, kScreenH);
  o.fade_due = true;
}

}  // namespace nem
