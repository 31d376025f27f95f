// Backgrounds, the event picture and the title background: full-screen opaque pictures.

#include <array>

#include "pictures.h"

namespace nem::gen {

namespace {

// The size of the pictures here except for Field, which sets its own width.
constexpr int kW = 1280, kH = 720;

// Ridge line of a range of hills: a few sines of fixed phases.
float HillLine(float x, float base, float amp, uint32_t seed) {
  // Returns the ridge's y on the screen, where smaller is higher. Wave k has height amp / k, so
  // the ridge strays from base by at most amp * (1 + 1/2 + 1/3 + 1/4), about 2.08 * amp: for base
  // 560 and amp 26 it stays within 54 px of 560. The seed fixes the shape, so the same arguments
  // give the same hills.
  float y = base;
  for (int k = 1; k <= 4; ++k) {
    float f = float(k) * 0.0021f * (1.0f + Hash01(k, 0, seed));
    float ph = Hash01(k, 1, seed) * 2 * kPi;
    y -= amp / float(k) * std::sin(x * f * 2 * kPi / 2.0f + ph);
  }
  return y;
}

// Soft fluffy clouds between y0 and y1: fractal noise, thresholded, lit from above.
void Clouds(Canvas& c, float y0, float y1, uint32_t seed, float cover) {
  for (int y = int(y0); y < int(y1); ++y) {
    // Fades the density in over the first 60 rows and out over the last 90, so the band has no
    // hard edge. For y0 = 60 and y1 = 470 the full density holds from 120 to 380.
    float env = Smooth(y0, y0 + 60, float(y)) * (1 - Smooth(y1 - 90, y1, float(y)));
    for (int x = 0; x < c.Width(); ++x) {
      // The noise is stretched more across than down (230 against 95), which makes the clouds
      // wider than tall.
      float n = Fbm(float(x) / 230.0f, float(y) / 95.0f, seed, 5);
      float d = n * env;
      float a = Smooth(cover, cover + 0.14f, d);
      // Clear sky is skipped before the second, equally costly noise lookup.
      if (a <= 0) continue;
      // The density 10 px higher is compared with the density here to fake light from above. Equal
      // densities give shade 0.5; a density 0.05 greater here gives 0.8, and the colour then goes
      // 0.64 of the way to grey-blue.
      float above = Fbm(float(x) / 230.0f, float(y - 10) / 95.0f, seed, 5) * env;
      float shade = Clamp01(0.5f + (d - above) * 6.0f);  // darker where density grows downwards
      Rgba col = Mix(Hex(0xFFFFFF), Hex(0xB9C6D8), shade * 0.8f);
      c.Blend(x, y, col, a * 0.95f);
    }
  }
}

// Painted from far to near: sky, sun, clouds, then three ranges of hills, each covering the foot
// of the one behind. In the hill fills, HillLine minus p.y is negative below the ridge, which
// marks the ground as the inside of the shape.
Result<void> Sky(const Context& ctx) {
  Canvas c(kW, kH);
  const std::array<Stop, 4> sky{
      {{0.0f, Hex(0x2B5FB3)}, {0.45f, Hex(0x5F9BDB)}, {0.72f, Hex(0xA9D3F0)}, {0.80f, Hex(0xDCEFF8)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  c.Glow({1040, 120}, 420, Hex(0xFFF6D8, 0.55f), 2.2f);
  c.Circle({1040, 120}, 34, Hex(0xFFFBEA, 0.9f), 6);
  Clouds(c, 60, 470, 11, 0.50f);
  // Far hills, bluish with distance, then nearer green ones with a grassy texture.
  c.Fill(
      c.Bounds(), [](Vec p) { return HillLine(p.x, 560, 26, 3) - p.y; }, Hex(0x7FA7A0));
  c.Fill(
      c.Bounds(), [](Vec p) { return HillLine(p.x, 610, 34, 5) - p.y; },
      [](Vec p) {
        float g = Fbm(p.x / 40.0f, p.y / 12.0f, 21, 4);
        return Mix(Hex(0x4E8F4E), Hex(0x6FAE5A), g);
      });
  // The nearest range uses finer noise than the one behind it, so its grass looks sharper and
  // closer.
  c.Fill(
      c.Bounds(), [](Vec p) { return HillLine(p.x, 672, 20, 8) - p.y; },
      [](Vec p) {
        float g = Fbm(p.x / 25.0f, p.y / 8.0f, 23, 4);
        return Mix(Hex(0x34703A), Hex(0x58984A), g);
      });
  return ctx.Opaque("bg_sky", c, 101);
}

// Returns the canvas instead of writing it because both Room and Memory start from it. Its noise
// and hashes use fixed seeds, so the two pictures show the same room down to the books.
Canvas DrawRoom() {
  Canvas c(kW, kH);
  const std::array<Stop, 2> wall{{{0.0f, Hex(0xEAD9C0)}, {1.0f, Hex(0xD3B994)}}};
  c.Paint([&](float x, float y) {
    Rgba col = Gradient(wall, y / 480.0f);
    // Wallpaper: faint vertical stripes with a little paper grain.
    float stripe = 0.5f + 0.5f * std::cos(x / 64.0f * 2 * kPi);
    // The stripes repeat every 64 px and vary the brightness only between 0.97 and 1, with the
    // grain adding a trace on top.
    col = Scale(col, 0.97f + 0.03f * stripe + 0.02f * (Fbm(x / 3.0f, y / 3.0f, 5, 2) - 0.5f));
    if (y >= 490) {
      // Floor boards: rows of planks with grain and a dark seam between rows.
      float row = std::floor((y - 490) / 38.0f);
      // Adding row * 7.3 moves each row to another part of the noise, so the grain does not run on
      // across the seams. The scales 140 and 5 stretch it along the planks.
      float v = Fbm(x / 140.0f + row * 7.3f, y / 5.0f, 31, 4);
      col = Mix(Hex(0x8A5A38), Hex(0xB07D52), v);
      // Planks are 420 px long and each row is shifted by half of that: row 0 has its joints at x
      // 0, 420 and 840, row 1 at 210, 630 and 1050.
      float seam_x = std::fmod(x + row * 210.0f, 420.0f);
      if (std::fmod(y - 490, 38.0f) < 2 || seam_x < 2) col = Scale(col, 0.7f);
      // Darkens the floor towards the wall, from full brightness at the bottom edge to 0.75 at y
      // 490.
      col = Scale(col, 0.75f + 0.25f * (y - 490) / 230.0f);
    }
    return col;
  });
  // Skirting board.
  c.RoundRect(-4, 470, kW + 8, 22, 2, Hex(0x6B4A33));
  c.RoundRect(-4, 470, kW + 8, 4, 1, Hex(0x8C6647));
  // Window with the sky outside, mullions and curtains.
  const std::array<Stop, 2> out{{{0.0f, Hex(0x6FA8E0)}, {1.0f, Hex(0xCFE7F6)}}};
  c.RoundRect(170, 100, 400, 330, 6, Hex(0xF4EFE6));
  // The pane goes on before the mullions, which have to lie over it. Its half extents 184 x 149
  // around (370, 265) fill the box exactly.
  c.Fill(
      {186, 116, 554, 414},
      [](Vec p) {
        return SdRoundBox(p, {370, 265}, 184, 149, 2);
      },
      [&](Vec p) {
        Rgba s = Gradient(out, (p.y - 116) / 298.0f);
        float n = Fbm(p.x / 90.0f, p.y / 40.0f, 41, 4);
        return Mix(s, Hex(0xFFFFFF), Smooth(0.55f, 0.7f, n) * 0.9f);
      });
  c.RoundRect(362, 116, 16, 298, 2, Hex(0xF4EFE6));
  c.RoundRect(186, 258, 368, 14, 2, Hex(0xF4EFE6));
  for (int side = 0; side < 2; ++side) {
    float x0 = side == 0 ? 130 : 520, x1 = x0 + 90;
    // The larger of the distances to the left and right edges is negative only between them. Both
    // edges sway by up to 10 px at mid height, in opposite directions for the two curtains, and
    // the right edge also drifts outwards by 0.06 px per row, about 23 px at the hem.
    c.Fill(
        {int(x0) - 2, 80, int(x1) + 30, 470},
        [=](Vec p) {
          float sway = 10 * std::sin((p.y - 80) / 390.0f * kPi) * (side == 0 ? 1 : -1);
          return std::max(x0 + sway - p.x, p.x - (x1 + sway + (p.y - 80) * 0.06f)) + std::max(0.0f, 80 - p.y);
        },
        [=](Vec p) {
          float fold = 0.5f + 0.5f * std::sin((p.x - x0) / 14.0f);
          return Mix(Hex(0xC9757A), Hex(0xE7A2A0), fold);
        });
  }
  // The rail is drawn after the curtains so that it hides their top edge at y 80.
  c.RoundRect(110, 72, 520, 14, 7, Hex(0x7A553A));
  // Bookshelf with books of fixed random widths and colours.
  c.RoundRect(800, 140, 330, 340, 4, Hex(0x5C3D28));
  const uint32_t book_colours[] = {0x8E3B46, 0x3E6A8A, 0x5E7D4A, 0xC29A4A, 0x6A4C7E, 0x2F4F5F, 0xB5624A};
  // Shelves repeat every 106 px: 92 px of opening and a 14 px board. Books are at most 88 px high,
  // so they stay below the board above.
  for (int shelf = 0; shelf < 3; ++shelf) {
    float top = 158 + shelf * 106.0f, bottom = top + 92;
    c.RoundRect(812, top, 306, 92, 2, Hex(0x3E281A));
    float x = 818;
    for (int i = 0; x < 1100; ++i) {
      float bw = 16 + 18 * Hash01(i, shelf, 77);
      float bh = 62 + 26 * Hash01(i, shelf, 78);
      // A book that would pass x 1112 ends the row, which keeps a gap before the opening's right
      // edge at 1118.
      if (x + bw > 1112) break;
      Rgba col = Hex(book_colours[Hash(i, shelf, 79) % 7]);
      c.RoundRect(x, bottom - bh, bw - 2, bh, 2, col);
      c.RoundRect(x + 3, bottom - bh + 10, bw - 8, 4, 1, Scale(col, 1.35f));
      x += bw;
    }
    c.RoundRect(806, bottom, 318, 14, 2, Hex(0x6E4A31));
  }
  // Rug and a warm lamp light from the ceiling.
  c.Ellipse({640, 628}, 380, 64, Hex(0x7E3A3A));
  c.Ellipse({640, 628}, 350, 52, Hex(0xA85A4E));
  c.Ellipse({640, 628}, 310, 40, Hex(0x8E4444));
  // The lights come last so that they tint the furniture as well as the walls.
  c.Glow({660, 0}, 700, Hex(0xFFE9B8, 0.35f), 1.6f);
  c.Glow({370, 265}, 420, Hex(0xFFFFFF, 0.18f), 2.0f);
  return c;
}

Result<void> Room(const Context& ctx) {
  return ctx.Opaque("bg_room", DrawRoom(), 102);
}

// The room again as a faded sepia memory with a dark vignette, in 256 tones: a plain 8-bit
// picture whose palette is the sepia ramp.
Result<void> Memory(const Context& ctx) {
  // Works on a freshly drawn room and recolours it in place, one pixel at a time, so no second
  // canvas is needed.
  Canvas c = DrawRoom();
  const std::array<Stop, 3> sepia{{{0.0f, Hex(0x2A1A10)}, {0.55f, Hex(0xA8845C)}, {1.0f, Hex(0xF8ECD4)}}};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgba& p = c.At(x, y);
      // The weights add up to 1, so white keeps a brightness of 1 before the vignette.
      float lum = 0.3f * p.r + 0.55f * p.g + 0.15f * p.b;
      float dx = (float(x) - 640) / 640, dy = (float(y) - 360) / 360;
      // The distance is scaled per axis, so it is 0 in the centre and about 1.41 in the corners.
      // The brightness factor falls from 1 to 0.45 between them.
      float vignette = 1 - 0.55f * Smooth(0.45f, 1.4f, std::hypot(dx, dy));
      float grain = 0.04f * (Hash01(x, y, 151) - 0.5f);
      // Each pixel takes one of 256 tones of the ramp, exactly, so the picture fits a palette.
      float tone = std::round(Clamp01(lum * vignette * 1.05f + grain) * 255) / 255;
      Rgba col = Gradient(sepia, tone);
      // Rounding to whole 8-bit steps makes equal tones give identical colours, so the picture
      // cannot hold more than 256.
      p = {std::round(col.r * 255) / 255, std::round(col.g * 255) / 255, std::round(col.b * 255) / 255, 1};
    }
  return ctx.Opaque("bg_memory", c, 0);
}

// Building silhouettes along the street, with lit windows.
void Buildings(Canvas& c, uint32_t seed, float base, float min_h, float max_h, Rgba body, float lit) {
  // Starting at -20 lets the left edge cut through the first building, so the row does not seem to
  // begin there. Each body is 6 px narrower than its step, which leaves gaps that show what is
  // behind.
  float x = -20;
  for (int i = 0; x < c.Width(); ++i) {
    float bw = 90 + 120 * Hash01(i, 0, seed);
    float bh = min_h + (max_h - min_h) * Hash01(i, 1, seed);
    float top = base - bh;
    c.RoundRect(x, top, bw - 6, bh + 4, 2, body);
    for (float wy = top + 18; wy < base - 30; wy += 30)
      for (float wx = x + 12; wx < x + bw - 26; wx += 24) {
        // lit is the share of windows with light: at 0.25 about a quarter pass. The tint uses
        // another seed so that it does not depend on which windows were chosen.
        if (Hash01(int(wx), int(wy), seed + 9) > lit) continue;
        float warm = Hash01(int(wx), int(wy), seed + 10);
        c.RoundRect(wx, wy, 12, 16, 1, Mix(Hex(0xFFD98A), Hex(0xFFF1C8), warm));
      }
    x += bw;
  }
}

// Layers run from far to near: stars, moon, two rows of buildings, road, lamps. Later layers hide
// earlier ones, so stars may be scattered down to y 360 without regard to the roofs.
Result<void> Street(const Context& ctx) {
  Canvas c(kW, kH);
  const std::array<Stop, 3> sky{{{0.0f, Hex(0x0A1230)}, {0.55f, Hex(0x1E2A55)}, {0.7f, Hex(0x3A3C68)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  // Stars: at most one per 12x12 cell, brighter ones with a small halo.
  for (int cy = 0; cy < 30; ++cy)
    for (int cx = 0; cx < kW / 12; ++cx) {
      float chance = Hash01(cx, cy, 51);
      if (chance > 0.22f) continue;
      Vec p{cx * 12 + 12 * Hash01(cx, cy, 52), cy * 12 + 12 * Hash01(cx, cy, 53)};
      float b = Hash01(cx, cy, 54);
      c.Circle(p, 0.6f + 1.0f * b, Hex(0xFFFFFF, 0.4f + 0.6f * b), 1.2f);
      if (b > 0.9f) c.Glow(p, 8, Hex(0xCFE0FF, 0.5f));
    }
  c.Glow({1050, 130}, 240, Hex(0xBFD0FF, 0.35f), 2.0f);
  c.Circle({1050, 130}, 46, Hex(0xF4F0D8));
  c.Circle({1036, 120}, 9, Hex(0xDCD6BC));
  c.Circle({1062, 146}, 6, Hex(0xDCD6BC));
  // The farther row is taller, lighter and less lit; the nearer one stands lower on the screen and
  // darker, which gives the street depth.
  Buildings(c, 61, 540, 200, 380, Hex(0x1A2244), 0.25f);
  Buildings(c, 62, 570, 120, 260, Hex(0x10162E), 0.45f);
  // Pavement, road with dashed centre line.
  c.RoundRect(-4, 566, kW + 8, 30, 0, Hex(0x3A3D4C));
  c.Fill(
      {0, 596, kW, kH}, [](Vec p) { return 596 - p.y; },
      [](Vec p) {
        float n = Fbm(p.x / 6.0f, p.y / 6.0f, 71, 3);
        return Mix(Hex(0x22242F), Hex(0x2E3140), n);
      });
  for (float x = 20; x < kW; x += 160) c.RoundRect(x, 652, 90, 8, 3, Hex(0xC8C2A0, 0.7f));
  // Street lamps with pools of light.
  for (float lx : {260.0f, 980.0f}) {
    // The wide softness of 40 turns the ellipse into a pool of light on the ground. It is laid
    // before the post, and the bulb comes last so that the glow does not wash over it.
    c.Ellipse({lx, 600}, 230, 46, Hex(0xFFD89A, 0.28f), 40);
    c.Line({lx, 590}, {lx, 330}, 8, Hex(0x151821));
    c.Line({lx, 334}, {lx + 34, 320}, 6, Hex(0x151821));
    c.RoundRect(lx + 22, 318, 34, 14, 5, Hex(0x151821));
    c.Glow({lx + 39, 334}, 300, Hex(0xFFD89A, 0.45f), 2.2f);
    c.Ellipse({lx + 39, 334}, 12, 6, Hex(0xFFF4D8));
  }
  return ctx.Opaque("bg_street", c, 103);
}

// 1024 wide: the engine centres nothing, so the missing columns show as black.
Result<void> Field(const Context& ctx) {
  const int w = 1024;
  Canvas c(w, kH);
  const std::array<Stop, 5> sky{{{0.0f, Hex(0x2E2A5E)},
                                 {0.30f, Hex(0x7A3F78)},
                                 {0.50f, Hex(0xD0617A)},
                                 {0.66f, Hex(0xF6A552)},
                                 {0.76f, Hex(0xFFDC96)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  // The sun is centred at y 540, near the ridges, and is painted before the hills so that they can
  // cover its lower part.
  c.Glow({512, 540}, 520, Hex(0xFFD9A0, 0.5f), 2.0f);
  c.Circle({512, 540}, 70, Hex(0xFFEDC0));
  // Thin evening clouds lit from below.
  for (int y = 120; y < 420; ++y)
    for (int x = 0; x < w; ++x) {
      // The scales 300 and 28 draw the noise out into long, thin streaks.
      float n = Fbm(float(x) / 300.0f, float(y) / 28.0f, 81, 4);
      float a = Smooth(0.58f, 0.72f, n) * 0.7f;
      if (a > 0) c.Blend(x, y, Mix(Hex(0xF7B08A), Hex(0x8A4C78), float(y - 120) / 300.0f * 0.3f), a);
    }
  c.Fill(
      c.Bounds(), [](Vec p) { return HillLine(p.x, 560, 30, 83) - p.y; }, Hex(0x5A3560));
  // Multiplying x by 1.3 squeezes the ridge sideways, so the nearer hills are narrower than the
  // far ones.
  c.Fill(
      c.Bounds(), [](Vec p) { return HillLine(p.x * 1.3f, 600, 18, 84) - p.y; }, Hex(0x3E2447));
  // Grass blades against the light.
  for (int i = 0; i < 420; ++i) {
    // Blades are 40 to 130 px high, so their tips end between y 680 and 590, above the dark strip
    // at 690 that is drawn afterwards to cover their roots.
    float x = w * Hash01(i, 0, 85), h = 40 + 90 * Hash01(i, 1, 85), lean = 30 * (Hash01(i, 2, 85) - 0.5f);
    c.Line({x, 735}, {x + lean, 720 - h}, 3 + 2 * Hash01(i, 3, 85), Hex(0x24152C));
  }
  c.RoundRect(-4, 690, w + 8, 40, 0, Hex(0x24152C));
  return ctx.Opaque("bg_field", c, 104);
}

// Event picture: fireworks over a river, reflected in the water, two friends watching.
Result<void> Fireworks(const Context& ctx) {
  // The order matters here: the water copies pixels from above the waterline, so the sky, the
  // bursts and the far bank must be finished before it, and the near bank and the watchers come
  // after it so that they are not mirrored.
  Canvas c(kW, kH);
  const float water = 470;
  const std::array<Stop, 3> sky{{{0.0f, Hex(0x070B22)}, {0.6f, Hex(0x1A1E4A)}, {1.0f, Hex(0x3B2F5E)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / water); });
  struct Burst {
    Vec at;
    float r;
    uint32_t colour;
  };
  const Burst bursts[] = {{{380, 170}, 150, 0xFF7A9A},
                          {{820, 120}, 180, 0x8AD4FF},
                          {{1080, 260}, 110, 0xFFD36A},
                          {{600, 300}, 90, 0xB8FF9A}};
  for (const Burst& b : bursts) {
    c.Glow(b.at, b.r * 1.6f, WithAlpha(Hex(b.colour), 0.25f), 2.0f);
    // The 48 rays are about 0.13 radians apart and shifted by up to 0.1, so they look uneven but
    // keep their order. The burst's colour doubles as the hash seed, which gives each colour its
    // own pattern.
    for (int k = 0; k < 48; ++k) {
      float ang = float(k) / 48.0f * 2 * kPi + Hash01(k, 0, b.colour) * 0.1f;
      float len = b.r * (0.8f + 0.2f * Hash01(k, 1, b.colour));
      // The tip sinks by 0.15 of the ray's length as if falling, while the inner end does not: a
      // ray of 100 px to the right runs from (35, 0) to (100, 15) relative to the centre.
      Vec tip{b.at.x + std::cos(ang) * len, b.at.y + std::sin(ang) * len + 0.15f * len};
      Vec mid{b.at.x + std::cos(ang) * len * 0.35f, b.at.y + std::sin(ang) * len * 0.35f};
      c.Line(mid, tip, 2.2f, WithAlpha(Hex(b.colour), 0.55f), 1.5f);
      c.Circle(tip, 3.2f, Mix(Hex(b.colour), Hex(0xFFFFFF), 0.5f), 1.5f);
    }
    c.Glow(b.at, 26, Hex(0xFFFFFF, 0.8f));
  }
  // Far bank.
  c.Fill(
      {0, 400, kW, int(water) + 2},
      [=](Vec p) { return std::max(p.y - water, HillLine(p.x, 452, 10, 91) - p.y); }, Hex(0x0D0F22));
  // The water mirrors the sky with rippling rows, darker and bluer.
  for (int y = int(water); y < kH; ++y) {
    float depth = float(y) - water;
    // Each row down steps 1.4 rows up, which squashes the reflection. The source runs from row 466
    // at the waterline to row 117 at the bottom, so it stays above the water and never reads a row
    // this loop has already changed.
    int src_y = int(water - depth * 1.4f - 4);
    for (int x = 0; x < kW; ++x) {
      // The two waves shift the source by at most 9 px sideways. The clamp below repeats the
      // border pixel where that would leave the canvas.
      float wave = 6 * std::sin(float(y) * 0.35f + float(x) * 0.01f) + 3 * std::sin(float(y) * 0.9f);
      int sx = std::clamp(int(float(x) + wave), 0, kW - 1);
      Rgba s = src_y >= 0 ? c.At(sx, src_y) : c.At(sx, 0);
      c.At(x, y) = Mix(Scale(s, 0.55f), Hex(0x0B1530), 0.35f + 0.4f * depth / (kH - water));
    }
  }
  // Near bank with the two watchers from behind.
  c.Fill(
      {0, 600, kW, kH}, [](Vec p) { return HillLine(p.x, 650, 8, 93) - p.y; }, Hex(0x080914));
  // One flat colour for all body parts, so the overlapping shapes merge into a single outline for
  // each figure.
  Rgba dark = Hex(0x05060D);
  // Her: long hair falling over narrow shoulders.
  c.Fill(
      {480, 500, 640, kH},
      [](Vec p) {
        return SdRoundBox(p, {560, 650}, 52, 62, 34);
      },
      dark);
  std::array<Vec, 5> her_hair{{{528, 540}, {592, 540}, {600, 630}, {560, 642}, {520, 630}}};
  c.Polygon(her_hair, dark);
  c.Ellipse({560, 548}, 31, 34, dark);
  // Him: short hair, broader shoulders, leaning towards her a little.
  c.Fill(
      {620, 500, 780, kH},
      [](Vec p) {
        return SdRoundBox(p, {690, 648}, 60, 64, 36);
      },
      dark);
  // The head is centred at x 684 over a body centred at 690, which gives the slight lean to the
  // left.
  c.Ellipse({684, 546}, 28, 31, dark);
  c.Ellipse({686, 528}, 30, 16, dark);
  c.Glow({620, 540}, 160, Hex(0xFF9AB0, 0.08f));
  return ctx.Opaque("ev_fireworks", c, 105);
}

// Unlike the other scenes this one needs lettering, so a missing font fails the job before
// anything is painted.
Result<void> Title(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(kW, kH);
  c.Paint([](float x, float y) {
    // Runs from 0 in the top left corner to 1 in the bottom right. Across counts less than down:
    // the top right corner is at 768 / 1488, about 0.52.
    float t = Clamp01((x * 0.6f + y) / (kW * 0.6f + kH));
    return Mix(Hex(0xFBE1EA), Hex(0xD4E4FA), t);
  });
  // Soft bokeh lights.
  for (int i = 0; i < 40; ++i) {
    Vec p{kW * Hash01(i, 0, 121), kH * Hash01(i, 1, 121)};
    float r = 20 + 70 * Hash01(i, 2, 121);
    Rgba col = Hash01(i, 3, 121) < 0.5f ? Hex(0xFFFFFF, 0.28f) : Hex(0xFFC4D8, 0.25f);
    c.Circle(p, r, col, 6);
    // The same disc again, fainter but with a sharper edge, gives the blurred light a visible rim.
    c.Circle(p, r, WithAlpha(col, 0.12f), 1.5f);
  }
  // A ribbon of light behind the title.
  c.Fill(
      c.Bounds(), [](Vec p) { return std::abs(p.y - (300 + 60 * std::sin(p.x / 260.0f))) - 46; },
      Hex(0xFFFFFF, 0.22f), 30);
  // Panel behind the menu buttons (they are placed from x 900).
  c.RoundRect(880, 130, 340, 560, 24, Hex(0xFFFFFF, 0.25f), 2);
  TextStyle big{.size = 132,
                .fill = Hex(0x5A4A8A),
                .outline = Hex(0xFFFFFF),
                .outline_width = 6,
                .shadow = Hex(0x5A4A8A, 0.35f),
                .shadow_dx = 4,
                .shadow_dy = 6,
                .shadow_blur = 4,
                .letter_spacing = 4};
  // Title, subtitle and footer share the centre x 430, in the space left of the menu panel, which
  // begins at 880.
  DrawTextCentred(c, **font, "nem demo", 430, 270, big);
  TextStyle sub{.size = 34,
                .fill = Hex(0x6A5A9A),
                .outline = Hex(0xFFFFFF, 0.9f),
                .outline_width = 3,
                .letter_spacing = 6};
  DrawTextCentred(c, **font, "― ちいさな夢のものがたり ―", 430, 380, sub);
  TextStyle foot{.size = 20, .fill = Hex(0x7A6A9A)};
  DrawTextCentred(c, **font, "nem visual-novel runtime", 430, 680, foot);
  return ctx.Opaque("title_bg", c, 106);
}

}  // namespace

// Queues the jobs without drawing anything. Each is named like the picture its function writes, so
// the two strings have to be changed together.
void AddSceneJobs(std::vector<Job>& jobs) {
  jobs.push_back({"bg_sky", Sky});
  jobs.push_back({"bg_room", Room});
  jobs.push_back({"bg_memory", Memory});
  jobs.push_back({"bg_street", Street});
  jobs.push_back({"bg_field", Field});
  jobs.push_back({"ev_fireworks", Fireworks});
  jobs.push_back({"title_bg", Title});
}

}  // namespace nem::gen
