// Small scene objects in the remaining picture kinds: a paper lantern that flickers (kind 1, an
// opaque base with frames laid over it) and a black cat with few colours (kind 0xF8, palettised
// with alpha).

#include <array>

#include "pictures.h"

namespace nem::gen {

namespace {

constexpr int kLanternW = 220, kLanternH = 300;
constexpr Vec kLantern{110, 170};

// Frame 0: the framed night view with the lantern; it is stored without alpha.
Canvas LanternBase() {
  Canvas c(kLanternW, kLanternH);
  const std::array<Stop, 2> night{{{0.0f, Hex(0x0C1230)}, {1.0f, Hex(0x26305A)}}};
  c.Paint([&](float, float y) { return Gradient(night, y / kLanternH); });
  for (int i = 0; i < 30; ++i)
    c.Circle({kLanternW * Hash01(i, 0, 161), 150 * Hash01(i, 1, 161)}, 0.8f + Hash01(i, 2, 161),
             Hex(0xFFFFFF, 0.7f));
  c.Line({110, 0}, {110, 96}, 3, Hex(0x101010));
  c.RoundRect(92, 92, 36, 12, 3, Hex(0x2A2020));
  c.Glow(kLantern, 100, Hex(0xFFB060, 0.35f));
  c.Ellipse(kLantern, 52, 66, Hex(0xD8402E));
  for (float k : {-0.66f, -0.33f, 0.0f, 0.33f, 0.66f}) {
    // Ribs of the paper lantern, curving with its body.
    float x = kLantern.x + 52 * k;
    c.Line({x, kLantern.y - 60 * std::sqrt(1 - k * k)}, {x, kLantern.y + 60 * std::sqrt(1 - k * k)}, 1.6f,
           Hex(0x8A2018, 0.8f));
  }
  c.Ellipse({kLantern.x, kLantern.y + 6}, 22, 30, Hex(0xFFC070, 0.5f), 10);
  c.RoundRect(92, 232, 36, 12, 3, Hex(0x2A2020));
  c.Line({110, 244}, {110, 270}, 3, Hex(0xE0B040));
  // Wooden frame around the view.
  c.Fill(
      c.Bounds(),
      [](Vec p) {
        return -SdRoundBox(p, {110, 150}, 98, 138, 4);
      },
      Hex(0x5C3D28), 1.2f);
  c.Fill(
      c.Bounds(),
      [](Vec p) {
        return std::abs(SdRoundBox(p, {110, 150}, 98, 138, 4)) - 1.5f;
      },
      Hex(0x8C6647));
  return c;
}

// Frames 1..: only the light changes, drawn on a transparent canvas over the lantern.
Canvas LanternLight(float strength, float dx) {
  Canvas c(kLanternW, kLanternH);
  Vec flame{kLantern.x + dx, kLantern.y + 8};
  c.Fill(
      c.Bounds(), [](Vec p) { return SdEllipse(p, kLantern, 51, 65); },
      [&](Vec p) {
        float d = std::hypot(p.x - flame.x, (p.y - flame.y) * 0.8f) / 60;
        return Rgba{1.0f, 0.62f + 0.2f * (1 - d), 0.3f, Clamp01((1 - d) * strength * 0.55f)};
      });
  c.Ellipse(flame, 7 * strength, 14 * strength, Hex(0xFFF0C0, 0.9f), 4);
  return c;
}

Result<void> Lantern(const Context& ctx) {
  FrameSet set;
  set.kind = 1;
  if (auto r = ctx.Opaque("obj_lantern.0", LanternBase(), 0); !r) return r;
  set.frames.push_back("obj_lantern.0.png");
  const float strength[] = {0.55f, 0.8f, 1.0f}, sway[] = {-2.0f, 1.5f, 0.0f};
  for (int f = 1; f <= 3; ++f) {
    std::string name = "obj_lantern." + std::to_string(f);
    if (auto r = ctx.Alpha(name, LanternLight(strength[f - 1], sway[f - 1])); !r) return r;
    set.frames.push_back(name + ".png");
  }
  // Pattern 0 flickers; pattern 1 shows the lantern unlit by its own flame.
  set.anims = {{0, {1, 2, 3, 2, 1, 3}}, {0, {0}}};
  return WriteDescription(ctx.dir / "obj_lantern.json", set);
}

// Every colour is snapped to the nearest entry of a small palette (alpha kept), so the picture
// fits the palettised kind however its anti-aliased edges mixed.
void SnapToPalette(Canvas& c, std::span<const uint32_t> palette) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      Rgba& p = c.At(x, y);
      if (p.a <= 0) continue;
      float best = 1e9f;
      Rgba pick;
      for (uint32_t entry : palette) {
        Rgba q = Hex(entry);
        float d = (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        if (d < best) best = d, pick = q;
      }
      p = {pick.r, pick.g, pick.b, p.a};
    }
}

Result<void> Cat(const Context& ctx) {
  Canvas c(160, 150);
  const Rgba fur = Hex(0x1E1A22), sheen = Hex(0x2C2732);
  c.Line({118, 132}, {142, 108}, 12, fur);
  c.Line({142, 108}, {146, 74}, 11, fur);
  c.Ellipse({80, 104}, 50, 42, fur);
  c.Ellipse({62, 96}, 10, 16, sheen, 6);
  std::array<Vec, 3> left{{{52, 40}, {56, 8}, {78, 30}}}, right{{{108, 40}, {104, 8}, {82, 30}}};
  c.Polygon(left, fur);
  c.Polygon(right, fur);
  c.Circle({80, 52}, 32, fur);
  for (float ex : {67.0f, 93.0f}) {
    c.Ellipse({ex, 50}, 8, 9, Hex(0xF2D04A));
    c.Ellipse({ex, 50}, 2.2f, 7, Hex(0x0A0A0A));
    c.Circle({ex - 2.5f, 46.5f}, 1.6f, Hex(0xFFFFFF));
  }
  std::array<Vec, 3> nose{{{76, 62}, {84, 62}, {80, 67}}};
  c.Polygon(nose, Hex(0xE08A9A));
  for (float s : {-1.0f, 1.0f})
    for (float k : {-4.0f, 2.0f})
      c.Line({80 + s * 12, 66}, {80 + s * 40, 62 + k * 1.5f}, 1.2f, Hex(0xDDDDDD));
  c.Ellipse({60, 142}, 14, 7, fur);
  c.Ellipse({100, 142}, 14, 7, fur);
  const uint32_t palette[] = {0x1E1A22, 0x3A3444, 0x2C2732, 0xF2D04A, 0x0A0A0A, 0xFFFFFF, 0xE08A9A, 0xDDDDDD};
  SnapToPalette(c, palette);
  return ctx.Alpha("obj_cat", c);
}

}  // namespace

void AddObjectJobs(std::vector<Job>& jobs) {
  jobs.push_back({"obj_lantern", Lantern});
  jobs.push_back({"obj_cat", Cat});
}

}  // namespace nem::gen
