// Drawing one sprite by its picture kind and blend mode, with the animations of the
// multi-frame kinds.
#include <algorithm>

#include "core/persist.h"
#include "core/sound.h"
#include "graphics/blit.h"
#include "graphics/dirty_rect.h"
#include "graphics/graphics.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "graphics/sprite.h"

namespace nem {

AnimRecord FindAnimRecord(const ImageRecord& record, int g) {
  const std::span<const uint8_t> table(record.anim_table);
  size_t offset = 0;
  for (int i = 0; g >= 0; ++i) {
    if (offset + 4 > table.size()) return {};
    const size_t count = ReadLe16(table.data() + offset + 2);
    if (offset + 4 + 2 * count > table.size()) return {};
    if (i == g) return AnimRecord{table[offset + 1], table.subspan(offset + 4, 2 * count)};
    offset += 4 + 2 * count;
  }
  return {};
}

int CurrentPatternFrame(const ImageRecord& s) {
  const AnimRecord r = FindAnimRecord(s, s.pattern);
  if (r.count() == 0) return 0;
  return r.entry(std::min<size_t>(s.position, r.count() - 1));
}

void AdvancePattern(ImageRecord& record) {
  const uint16_t count = FindAnimRecord(record, record.pattern).count();
  record.position = count == 0 || record.position + 1 >= count ? 0 : record.position + 1;
}

namespace {

bool Covers(int32_t x, int32_t y, int32_t w, int32_t h) {
  return x <= 0 && y <= 0 && x + w >= 1280 && y + h >= 720;
}

// Black over `area` except where `hole` lies.
void FillAround(CBuffer& dst, const platform::Rect& area, const platform::Rect& hole) {
  auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    if (r > l && b > t) BlitFill(dst, l, t, r - l, b - t, 0);
  };
  if (hole.Empty()) {
    fill(area.left, area.top, area.right, area.bottom);
    return;
  }
  const int32_t top = std::clamp(hole.top, area.top, area.bottom);
  const int32_t bottom = std::clamp(hole.bottom, top, area.bottom);
  fill(area.left, area.top, area.right, top);
  fill(area.left, bottom, area.right, area.bottom);
  fill(area.left, top, std::min(hole.left, area.right), bottom);
  fill(std::max(hole.right, area.left), top, area.right, bottom);
}

// Blend modes of 32-bit pictures (kinds 32, 3 and the parts of kind 2).
void Draw32(const CBuffer& src, CBuffer& dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sy,
            int blend, int32_t opacity, int32_t sx = 0) {
  switch (blend) {
    case 1:
      BlitAdd(src, dst, x, y, w, h, sx, sy);
      break;
    case 2:
      BlitSilhouette(src, dst, x, y, w, h, sx, sy, 0, 0, 0);
      break;
    case 3:
      BlitSilhouette(src, dst, x, y, w, h, sx, sy, 255, 255, 255);
      break;
    case 4:
      BlitSubtract(src, dst, x, y, w, h, sx, sy);
      break;
    default:
      BlitAlphaOpacity(src, dst, x, y, w, h, sx, sy, opacity);
      break;
  }
}

// The frame height and the first row of the selected frame of a still picture, kept inside it.
void StillFrame(const ImageRecord& s, int32_t frame, int32_t strip, int32_t& frame_h, int32_t& row) {
  const int32_t frames = std::max<int32_t>(strip, 0) + 1;
  frame_h = s.height / frames;
  const int32_t f = frame_h > 0 ? std::clamp<int32_t>(frame, 0, s.height / frame_h - 1) : 0;
  row = f * frame_h;
}

}  // namespace

bool StillSpriteBlit(const ImageRecord& s, int32_t x, int32_t y, int32_t frame, int32_t strip,
                     BlitSpan& out) {
  if (s.kind != 24 && s.kind != 32 && s.kind != 8 && s.kind != -8) return false;
  int32_t fh = 0, row = 0;
  StillFrame(s, frame, strip, fh, row);
  out = BlitSpan{x, y, s.width, fh, 0, row, s.width, s.height};
  return true;
}

void Scene::DrawSprite(ImageRecord& s, int number, int32_t x, int32_t y, CBuffer& target, int32_t frame,
                       int32_t strip, int32_t opacity, bool scene_flag) {
  // Drawn from outside the periodic update: the screens no longer hold only what it composed.
  if (!in_idle_) composed_ = false;
  opacity = std::clamp(opacity, 0, 255);
  CBuffer& back = g_.screens.back().buffer();
  const bool to_back = &target == &back;
  CBuffer& dst = to_back && scene_flag && s.layer == 0 ? g_.screens.scene().buffer() : target;
  if (s.layer == 2) opacity = std::clamp(g_.persist.window_opacity * 255 / 100, 0, 255);
  const int32_t w = s.width;
  const size_t plane = static_cast<size_t>(std::max<int32_t>(w, 0)) * std::max<int32_t>(s.height, 0);
  const int* mmx = dst.mmx();
  // A partial update draws still pictures only inside its rectangle.
  auto cut = [&](BlitSpan& b) { return !clip_ || CutToClip(b, *clip_, dst.width(), dst.height()); };
  auto fill_black = [&] {
    if (clip_)
      BlitFill(dst, clip_->left, clip_->top, clip_->Width(), clip_->Height(), 0);
    else
      BlitFill(dst, 0, 0, dst.width(), dst.height(), 0);
  };

  switch (s.kind) {
    case 24: {
      BlitSpan b;
      StillSpriteBlit(s, x, y, frame, strip, b);
      if (s.pixels.size() < plane) break;
      CBuffer src;
      src.Wrap(w, 32, s.height, s.pixels.data(), mmx);
      const bool covers = Covers(x, y, w, b.height);
      // An opaque copy replaces every pixel it reaches, so a background moved off the screen's
      // edge (the quakes) needs black only around it.
      const bool opaque_copy = opacity == 255 && s.blend != 1;
      const bool clear = number == 0 && (!covers || opacity != 255);
      if (clear && !opaque_copy) fill_black();
      if (covers && s.blend == 1 && number == 0) fill_black();
      if (!cut(b)) {
        if (clear && opaque_copy) fill_black();
        break;
      }
      if (clear && opaque_copy) {
        const platform::Rect area = clip_ ? *clip_ : platform::Rect{0, 0, dst.width(), dst.height()};
        const platform::Rect copied{std::max(b.dx, 0), std::max(b.dy, 0),
                                    std::min(b.dx + std::min(b.width, w - b.sx), dst.width()),
                                    std::min(b.dy + std::min(b.height, s.height - b.sy), dst.height())};
        FillAround(dst, area, copied);
      }
      if (covers && s.blend == 1) {
        BlitAdd(src, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
      } else if (opacity == 255) {
        BlitCopy(src, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
      } else {
        BlitOpacity(src, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy, opacity);
      }
      break;
    }
    case 32: {
      BlitSpan b;
      StillSpriteBlit(s, x, y, frame, strip, b);
      if (s.pixels.size() < plane) break;
      CBuffer src;
      src.Wrap(w, 32, s.height, s.pixels.data(), mmx);
      if (!cut(b)) break;
      Draw32(src, dst, b.dx, b.dy, b.width, b.height, b.sy, s.blend, opacity, b.sx);
      break;
    }
    case 8:
    case -8: {
      BlitSpan b;
      StillSpriteBlit(s, x, y, frame, strip, b);
      if (s.indices.size() < plane || s.palette.size() < kPaletteBytes) break;
      if (s.kind == -8 && s.alpha.size() < plane) break;
      IndexedPicture pic{s.indices.data(), s.palette.data(), s.kind == -8 ? s.alpha.data() : nullptr, w,
                         s.height};
      if (!cut(b)) break;
      BlitIndices(pic, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
      break;
    }
    case 1: {
      const int f = std::min<int>(CurrentPatternFrame(s), std::max<int>(s.frame_count, 1) - 1);
      if (s.pixels.size() < plane * (static_cast<size_t>(f) + 1)) break;
      const bool covers = Covers(x, y, w, s.height);
      if (number == 0 && (!covers || s.blend == 1)) fill_black();
      CBuffer base, src;
      base.Wrap(w, 32, s.height, s.pixels.data(), mmx);
      src.Wrap(w, 32, s.height, s.pixels.data() + plane * f, mmx);
      BlitSpan b{x, y, w, s.height, 0, 0, w, s.height};
      if (cut(b)) {
        switch (s.blend) {
          case 1:
            BlitAddOverBase(src, base, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
            break;
          case 2:
            BlitSilhouette(src, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy, 0, 0, 0);
            break;
          case 3:
            BlitSilhouette(src, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy, 255, 255, 255);
            break;
          case 4:
            BlitSubtractOverBase(src, base, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
            break;
          default:
            BlitOverBase(src, base, dst, b.dx, b.dy, b.width, b.height, b.sx, b.sy);
            break;
        }
      }
      if (advance_) AdvancePattern(s);
      break;
    }
    case 3: {
      const int f = std::min<int>(CurrentPatternFrame(s), std::max<int>(s.frame_count, 1) - 1);
      if (s.pixels.size() < plane * (static_cast<size_t>(f) + 1)) break;
      CBuffer src;
      src.Wrap(w, 32, s.height, s.pixels.data() + plane * f, mmx);
      BlitSpan b{x, y, w, s.height, 0, 0, w, s.height};
      if (cut(b)) Draw32(src, dst, b.dx, b.dy, b.width, b.height, b.sy, s.blend, opacity, b.sx);
      if (advance_) AdvancePattern(s);
      break;
    }
    case 2:
      DrawKind2(s, x, y, dst, opacity);
      break;
    default:
      break;
  }

  if (number >= 0 && to_back && number == LastNormalSprite()) FinishScene();
}

void Scene::DrawKind2(ImageRecord& s, int32_t x, int32_t y, CBuffer& dst, int32_t opacity) {
  if (s.groups.empty()) return;
  const int blend = s.blend;
  const int32_t k = blend == 5 ? 127 : opacity;
  const size_t part_count = s.frame_count;
  // Draws part (or restore patch) `index` of the part table with its top left corner at
  // (px, py). A part has its own size, which may differ from its group's rectangle (the
  // rectangle is that of the group's last part); a restore patch has the group's rectangle.
  // `fallback` is the size of a part the record does not list.
  auto draw_part = [&](size_t index, int32_t px, int32_t py, PartSize fallback) {
    if (index >= s.parts.size()) return;
    const PartSize size = index < part_count && index < s.part_sizes.size() ? s.part_sizes[index] : fallback;
    const int32_t pw = size.width, ph = size.height;
    if (pw <= 0 || ph <= 0) return;
    const auto& block = s.parts[index];
    if (block.size() != static_cast<size_t>(pw) * ph) return;
    CBuffer src;
    src.Wrap(pw, 32, ph, block.data(), dst.mmx());
    BlitSpan b{px, py, pw, ph, 0, 0, pw, ph};
    if (clip_ && !CutToClip(b, *clip_, dst.width(), dst.height())) return;
    Draw32(src, dst, b.dx, b.dy, b.width, b.height, b.sy, blend, k, b.sx);
  };
  // The base: group 0 picks it while enabled.
  {
    GroupRecord& g0 = s.groups[0];
    const AnimRecord r = FindAnimRecord(s, 0);
    size_t index = 0;
    if (g0.enabled == 1 && r.count() > 0) index = r.entry(std::min<size_t>(g0.position, r.count() - 1));
    draw_part(index, x, y, {s.width, s.height});
    if (advance_) g0.position = r.count() == 0 || g0.position + 1 >= r.count() ? 0 : g0.position + 1;
  }

  for (size_t g = 1; g < s.groups.size(); ++g) {
    GroupRecord& grp = s.groups[g];
    const AnimRecord r = FindAnimRecord(s, static_cast<int>(g));
    const uint16_t count = r.count();
    const size_t entry = count > 0 ? r.entry(std::min<size_t>(grp.position, count - 1)) : 0;
    // A lip-sync group is switched on only for the character whose voice plays, and its mouth
    // moves only while that voice's timing says so; without voice timing it rests.
    if (r.mode == 2) grp.enabled = g_.sound.Speaks(s.name) ? 1 : 0;
    bool show_part = grp.enabled == 1;
    if (r.mode == 2 && show_part) show_part = g_.sound.VoiceLevel() > 0;
    // Entry 0 names the base picture: inside a group that is the base under the group's
    // rectangle, its restore patch (the base itself has the group's rectangle cleared).
    if (show_part && count > 0 && entry != 0) {
      draw_part(entry, x + grp.x, y + grp.y, {grp.width, grp.height});
    } else {
      draw_part(part_count + g - 1, x + grp.x, y + grp.y, {grp.width, grp.height});
    }
    if (!advance_) continue;
    bool advance = true;
    if (r.mode == 1) {
      if (grp.position == 0 && grp.wait == 0) {
        g_.flags.random.Seed(g_.platform.clock().TimeGetTime() % 0x7FFF);
        grp.wait = static_cast<uint16_t>(g_.flags.random.Next() % 127 + 1);
      }
      if (grp.wait > 0) {
        --grp.wait;
        advance = grp.wait == 0;
      }
    }
    if (advance) grp.position = count == 0 || grp.position + 1 >= count ? 0 : grp.position + 1;
  }
}

}  // namespace nem
