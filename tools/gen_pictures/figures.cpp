// The two characters: Aoi (base picture with a blinking eye group and a lip-sync mouth group) and
// Ren (frames of a waving arm). Simple stylised figures with outlines and soft alpha edges.

#include <array>

#include "pictures.h"

namespace nem::gen {

namespace {

const Rgba kLine = Hex(0x3A2430);
// The face, the ears and the hands use this colour, and so does the lid that DrawEye lays over a
// half-closed eye. The lid blends into the face only while both share one flat colour.
const Rgba kSkin = Hex(0xFBE3D3);
const Rgba kSkinShade = Hex(0xF0C9B6);

// Fills a shape with a dark outline of width lw around it.
template <class Sdf, class PaintFn>
void Outlined(Canvas& c, Sdf sdf, PaintFn paint, float lw = 2.5f) {
  // The outline is the same shape grown by lw, in the line colour, with the real shape painted
  // over it. The dark fill must come first, or it would cover the paint. Both fills run over the
  // whole canvas bounds, so an sdf has to give sensible values far from its shape too.
  c.Fill(
      c.Bounds(), [&](Vec p) { return sdf(p) - lw; }, kLine);
  c.Fill(c.Bounds(), sdf, paint);
}
// A plain colour picks this overload because it is the more specialised template. The colour is
// wrapped in a function, which is no Rgba, so the inner call goes to the general version and not
// back here.
template <class Sdf>
void Outlined(Canvas& c, Sdf sdf, Rgba colour, float lw = 2.5f) {
  Outlined(
      c, sdf, [colour](Vec) { return colour; }, lw);
}

// A symmetric polygon given by its left half (x measured from the centre line).
std::vector<Vec> Mirrored(float cx, std::initializer_list<Vec> left) {
  // The left half is listed top to bottom and the right half is added in reverse, so the points
  // run once round the shape. With cx = 200, {-64, 440}, {-112, 660} gives (136, 440), (88, 660),
  // (312, 660), (264, 440). In the caller's order on both sides, the edges would cross. A point
  // with x = 0 comes out twice in a row.
  std::vector<Vec> pts;
  for (Vec v : left) pts.push_back({cx + v.x, v.y});
  std::vector<Vec> rev(left.begin(), left.end());
  for (auto it = rev.rbegin(); it != rev.rend(); ++it) pts.push_back({cx - it->x, it->y});
  return pts;
}

// Triangle wave 0..1..0 with period 1.
float Tri(float t) {
  // Subtracting the floor leaves the fraction, for negative t as well: -0.25 becomes 0.75 and
  // gives 0.5. Whole numbers give 0 and halves give 1, so callers add 0.5 to put a peak on the
  // centre line.
  t -= std::floor(t);
  return 1 - std::abs(2 * t - 1);
}

enum class Eye { kOpen, kHalf, kClosed };

// rx and ry are the half sizes of the white; iris, pupil, highlights and lashes are all scaled or
// offset from them. The iris blends from iris_top to iris_bottom.
struct EyeLook {
  float rx = 16, ry = 19;
  Rgba iris_top, iris_bottom;
};

void DrawEye(Canvas& c, Vec e, Eye state, const EyeLook& look, bool left) {
  const float rx = look.rx, ry = look.ry;
  const float tilt = left ? 1.0f : -1.0f;  // outer corner slightly higher
  if (state == Eye::kClosed) {
    // A closed eye is just two strokes sagging in the middle, drawn on the bare skin; returning
    // here keeps the white and the iris from being painted. Aoi's left eye at (172, 194) gives
    // (154, 193), (172, 201), (190, 197).
    std::array<Vec, 3> lid{
        {{e.x - rx - 2, e.y + 1 - 2 * tilt}, {e.x, e.y + 7}, {e.x + rx + 2, e.y + 1 + 2 * tilt}}};
    c.Line(lid[0], lid[1], 3.5f, kLine);
    c.Line(lid[1], lid[2], 3.5f, kLine);
    return;
  }
  auto white = [&](Vec p) { return SdEllipse(p, e, rx, ry); };
  c.Fill(Around(e, rx, ry), white, Hex(0xFFFFFF));
  // The iris sits 3 pixels below the eye's centre, so its ellipse alone could spill over the
  // white's lower edge. Taking the max of the two distances keeps only the part inside both. The
  // colour blend spans the height of the white, not of the iris.
  Vec iris_c{e.x, e.y + 3};
  c.Fill(
      Around(iris_c, rx, ry),
      [&](Vec p) { return std::max(SdEllipse(p, iris_c, rx * 0.75f, ry * 0.8f), white(p)); },
      [&](Vec p) { return Mix(look.iris_top, look.iris_bottom, Clamp01((p.y - (e.y - ry)) / (2 * ry))); });
  c.Ellipse({e.x, e.y + 4}, rx * 0.32f, ry * 0.38f, Hex(0x1A1020));
  c.Circle({e.x - rx * 0.32f, e.y - ry * 0.3f}, rx * 0.26f, Hex(0xFFFFFF));
  c.Circle({e.x + rx * 0.25f, e.y + ry * 0.42f}, rx * 0.12f, Hex(0xFFFFFF, 0.9f));
  // The open eye is already painted at this point. The max with p.y - e.y keeps the upper half of
  // a skin ellipse 1.5 pixels larger than the white, which also hides the white's soft rim. The
  // lash line then covers the straight cut at e.y.
  if (state == Eye::kHalf) {
    // The lid comes down over the upper half of the eye.
    c.Fill(
        Around(e, rx + 2, ry + 2),
        [&](Vec p) { return std::max(SdEllipse(p, e, rx + 1.5f, ry + 1.5f), p.y - e.y); }, kSkin);
    c.Line({e.x - rx - 2, e.y - 1 * tilt}, {e.x + rx + 2, e.y + 1 * tilt}, 4.0f, kLine);
    return;
  }
  // Upper lash line over the open eye.
  std::array<Vec, 4> lash{{{e.x - rx - 3, e.y - ry * 0.25f + tilt},
                           {e.x - rx * 0.45f, e.y - ry - 1},
                           {e.x + rx * 0.45f, e.y - ry - 1},
                           {e.x + rx + 3, e.y - ry * 0.25f - tilt}}};
  for (int i = 0; i < 3; ++i) c.Line(lash[i], lash[i + 1], 4.5f, kLine);
}

enum class Mouth { kRest, kHalf, kOpen, kSmall, kSmile };

// m is the centre of the mouth. The states without a case of their own, kHalf, kOpen and kSmall,
// share the default branch and differ only in their radii.
void DrawMouth(Canvas& c, Vec m, Mouth state) {
  switch (state) {
    case Mouth::kRest:
      c.Line({m.x - 7, m.y}, {m.x, m.y + 2}, 2.2f, kLine);
      c.Line({m.x, m.y + 2}, {m.x + 7, m.y}, 2.2f, kLine);
      break;
    case Mouth::kSmile:
      c.Fill(
          Around(m, 12, 10),
          [&](Vec p) {
            // The second term of the max cuts the ellipse at its own centre row, m.y - 2, and
            // leaves the lower half; the stroke that follows draws the lip along that cut.
            return std::max(SdEllipse(p, {m.x, m.y - 2}, 11, 9), m.y - 2 - p.y);
          },
          Hex(0xB0404A));
      c.Line({m.x - 11, m.y - 2}, {m.x + 11, m.y - 2}, 2.2f, kLine);
      c.Ellipse({m.x, m.y + 4}, 5, 2.5f, Hex(0xF08A90));
      break;
    default: {
      float ry = state == Mouth::kOpen ? 8.0f : state == Mouth::kHalf ? 5.0f : 4.0f;
      float rx = state == Mouth::kSmall ? 4.5f : 8.0f;
      // The dark ellipse is 1.8 pixels larger on each side and goes first, so that its rim stays
      // visible round the red one.
      c.Ellipse(m, rx + 1.8f, ry + 1.8f, kLine);
      c.Ellipse(m, rx, ry, Hex(0xB0404A));
      c.Ellipse({m.x, m.y + ry * 0.45f}, rx * 0.6f, ry * 0.4f, Hex(0xF08A90));
    }
  }
}

// An arm as two outlined capsules and a hand.
void DrawArm(Canvas& c, Vec shoulder, Vec elbow, Vec hand, Rgba sleeve, bool raised) {
  // The order gives the overlaps: the forearm covers the end of the upper arm at the elbow, and
  // the hand covers the end of the sleeve.
  Outlined(
      c, [&](Vec p) { return SdCapsule(p, shoulder, elbow, 19); }, sleeve);
  Outlined(
      c, [&](Vec p) { return SdCapsule(p, elbow, hand, 16); }, sleeve);
  Outlined(
      c, [&](Vec p) { return SdCircle(p, hand, 15); }, kSkin);
  if (raised) {
    // Open palm: three finger tips above the hand.
    for (int k = -1; k <= 1; ++k) {
      // dir is the unit vector along the forearm and side is perpendicular to it, so the fingers
      // turn with the arm: their tips lie 20 pixels past the hand's centre and 8 apart. A raised
      // arm needs elbow and hand at different points, since len is a divisor.
      float dx = hand.x - elbow.x, dy = hand.y - elbow.y, len = std::hypot(dx, dy);
      Vec dir{dx / len, dy / len}, side{-dir.y, dir.x};
      Vec tip{hand.x + dir.x * 20 + side.x * k * 8, hand.y + dir.y * 20 + side.y * k * 8};
      Outlined(
          c, [&](Vec p) { return SdCapsule(p, hand, tip, 5); }, kSkin, 2.0f);
    }
    // Repaints the palm without an outline, to hide the finger lines that run into it. Its radius
    // of 13 stays within the hand's 15, so the hand's own outline survives.
    Outlined(
        c, [&](Vec p) { return SdCircle(p, hand, 13); }, kSkin, 0.0f);
  }
}

// ---- Aoi -------------------------------------------------------------------------------------

constexpr int kAoiW = 400, kAoiH = 640;
// The eye and mouth rectangles are centred on this line: 146 + 108 / 2 and 182 + 36 / 2 are both
// 200. If it moves, they must move with it.
constexpr float kAoiCx = 200;
// Rectangles of the animated groups inside the picture (x, y, width, height).
constexpr int kEyesX = 146, kEyesY = 164, kEyesW = 108, kEyesH = 56;
constexpr int kMouthX = 182, kMouthY = 226, kMouthW = 36, kMouthH = 26;

// Paints from back to front, so moving a block changes what hides what. The clip limits the
// painting but not the canvas, which keeps its full size and coordinates; a caller that passes a
// clip crops the result itself.
Canvas DrawAoi(Eye eye, Mouth mouth, Box clip = {}) {
  Canvas c(kAoiW, kAoiH);
  c.SetClip(clip);
  const float cx = kAoiCx;
  const Rgba hair_top = Hex(0x4A3A74), hair_bottom = Hex(0x7A66A8);
  // One paint, based on canvas coordinates, serves the back hair, the side locks and the fringe,
  // so their shading joins up. The sheen is a soft band that peaks at y = 120 on the centre line
  // and at y = 129 at 60 pixels to either side.
  auto hair_paint = [&](Vec p) {
    Rgba col = Mix(hair_top, hair_bottom, Clamp01((p.y - 80) / 420));
    float sheen = std::exp(-std::pow((p.y - 120 - 0.15f * std::abs(p.x - cx)) / 10.0f, 2.0f));
    return Mix(col, Hex(0xC8B8F0), sheen * 0.45f);
  };
  // Long hair behind the figure.
  auto back = Mirrored(cx, {{-92, 190}, {-118, 470}, {-60, 500}, {0, 485}});
  Outlined(
      c,
      [&](Vec p) {
        // The min joins the round crown and the long fall into one shape, so that the outline runs
        // round both and not between them.
        return std::min(SdEllipse(p, {cx, 170}, 100, 104), SdPolygon(p, back));
      },
      hair_paint);

  // Body: neck, blouse with a sailor collar, skirt, arms.
  const Rgba blouse = Hex(0xF7F5FB), navy = Hex(0x2F3C6E);
  Outlined(
      c,
      [&](Vec p) {
        return SdCapsule(p, {cx, 240}, {cx, 300}, 17);
      },
      kSkinShade);
  // The hem at y = 660 lies below the 640-pixel canvas, so the skirt runs off the picture with no
  // outline along the bottom.
  auto skirt = Mirrored(cx, {{-64, 440}, {-112, 660}});
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, skirt); },
      [&](Vec p) {
        // The divisor grows with y, so the pleats fan out: one is about 75 pixels wide at y = 440
        // and about 126 at y = 640.
        float pleat = 0.5f + 0.5f * std::cos((p.x - cx) / (12.0f + (p.y - 440) * 0.04f));
        return Mix(navy, Hex(0x425290), pleat * 0.5f);
      });
  auto torso = Mirrored(cx, {{-78, 300}, {-62, 452}});
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, torso) - 6; },
      [&](Vec p) { return Mix(blouse, Hex(0xD9D6E8), Clamp01((p.x - cx + 40) / 160)); });
  auto collar = Mirrored(cx, {{-80, 296}, {-58, 338}, {0, 366}});
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, collar); }, navy, 2.0f);
  c.Line({cx - 62, 330}, {cx - 2, 358}, 2.5f, Hex(0xF7F5FB));
  c.Line({cx + 62, 330}, {cx + 2, 358}, 2.5f, Hex(0xF7F5FB));
  // Ribbon.
  std::array<Vec, 3> l{{{cx, 360}, {cx - 26, 346}, {cx - 22, 378}}},
      r{{{cx, 360}, {cx + 26, 346}, {cx + 22, 378}}};
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, l); }, Hex(0xD0485A), 2.0f);
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, r); }, Hex(0xD0485A), 2.0f);
  Outlined(
      c,
      [&](Vec p) {
        return SdCircle(p, {cx, 362}, 7);
      },
      Hex(0xE05A6A), 2.0f);
  for (float s : {-1.0f, 1.0f})
    DrawArm(c, {cx + s * 72, 314}, {cx + s * 92, 440}, {cx + s * 82, 548}, blouse, false);

  // Head.
  Outlined(
      c,
      [&](Vec p) {
        return SdEllipse(p, {cx - 72, 196}, 9, 14);
      },
      kSkin);
  Outlined(
      c,
      [&](Vec p) {
        return SdEllipse(p, {cx + 72, 196}, 9, 14);
      },
      kSkin);
  Outlined(
      c,
      [&](Vec p) {
        // Rounder on top, narrowing to the chin.
        float ry = p.y > 180 ? 84.0f : 80.0f;
        // The narrowing starts below y = 200; at the chin, y = 264, rx is about 60. The floor of
        // 40 is first reached far below the chin, but Outlined evaluates this over the whole
        // canvas, and without it rx would turn negative below about y = 536.
        float rx = p.y > 200 ? std::max(74.0f - (p.y - 200) * 0.22f, 40.0f) : 74.0f;
        return SdEllipse(p, {cx, 180}, rx, ry);
      },
      kSkin);
  c.Ellipse({cx - 46, 222}, 15, 8, Hex(0xF59AA0, 0.35f), 5);
  c.Ellipse({cx + 46, 222}, 15, 8, Hex(0xF59AA0, 0.35f), 5);
  c.Line({cx + 1, 212}, {cx - 1, 216}, 2.0f, Hex(0xD9A08A));

  EyeLook eyes{16, 19, Hex(0x3A2A70), Hex(0x9A7FE0)};
  DrawEye(c, {cx - 28, 194}, eye, eyes, true);
  DrawEye(c, {cx + 28, 194}, eye, eyes, false);
  c.Line({cx - 46, 158}, {cx - 30, 152}, 3.0f, Hex(0x4A3A74));
  c.Line({cx - 30, 152}, {cx - 14, 151}, 3.0f, Hex(0x4A3A74));
  c.Line({cx + 14, 151}, {cx + 30, 152}, 3.0f, Hex(0x4A3A74));
  c.Line({cx + 30, 152}, {cx + 46, 158}, 3.0f, Hex(0x4A3A74));
  DrawMouth(c, {cx, 240}, mouth);

  // Side locks and the fringe with a jagged edge.
  for (float s : {-1.0f, 1.0f}) {
    std::array<Vec, 5> lock{
        {{cx + s * 60, 110}, {cx + s * 86, 150}, {cx + s * 84, 290}, {cx + s * 70, 318}, {cx + s * 60, 200}}};
    Outlined(
        c, [&](Vec p) { return SdPolygon(p, lock); }, hair_paint, 2.0f);
  }
  Outlined(
      c,
      [&](Vec p) {
        // The fringe's lower edge swings between y = 116 and y = 142 in teeth 38 pixels wide, with
        // a low point on the centre line. It therefore ends above the brows, which start at 151.
        float jag = 116 + 26 * Tri((p.x - cx) / 38.0f + 0.5f);
        return std::max(SdEllipse(p, {cx, 120}, 92, 66), p.y - jag);
      },
      hair_paint);
  return c;
}

Result<void> Aoi(const Context& ctx) {
  // Part index 0, the base, has open eyes and the mouth at rest. The eye parts are open, half, closed;
  // the mouth parts half open, open and small.
  const Eye eye_states[] = {Eye::kOpen, Eye::kHalf, Eye::kClosed};
  const Mouth mouth_states[] = {Mouth::kHalf, Mouth::kOpen, Mouth::kSmall};
  // A part's index is its place in the order of the push_back calls: base 0, eyes 1 to 3, mouths 4
  // to 6. The lists in set.anims use these indices, so a part inserted in the middle shifts them.
  PartSet set;
  if (auto r = ctx.Alpha("aa_aoi.base", DrawAoi(Eye::kOpen, Mouth::kRest)); !r) return r;
  set.parts.push_back({"aa_aoi.base.png", 0, 0, 0});
  const char* eye_names[] = {"open", "half", "closed"};
  for (int i = 0; i < 3; ++i) {
    std::string name = std::string("aa_aoi.eye_") + eye_names[i];
    if (auto r = ctx.Alpha(
            name, DrawAoi(eye_states[i], Mouth::kRest, {kEyesX, kEyesY, kEyesX + kEyesW, kEyesY + kEyesH})
                      .Crop(kEyesX, kEyesY, kEyesW, kEyesH));
        !r)
      return r;
    // The crop's origin is stored as the part's position, which puts it back exactly over the same
    // pixels of the base. The last number is the group, matching the first number of an entry in
    // set.anims.
    set.parts.push_back({name + ".png", kEyesX, kEyesY, 1});
  }
  const char* mouth_names[] = {"half", "open", "small"};
  for (int i = 0; i < 3; ++i) {
    std::string name = std::string("aa_aoi.mouth_") + mouth_names[i];
    if (auto r = ctx.Alpha(name, DrawAoi(Eye::kOpen, mouth_states[i],
                                         {kMouthX, kMouthY, kMouthX + kMouthW, kMouthY + kMouthH})
                                     .Crop(kMouthX, kMouthY, kMouthW, kMouthH));
        !r)
      return r;
    set.parts.push_back({name + ".png", kMouthX, kMouthY, 2});
  }
  // Group 0 shows the base; group 1 blinks open, half, closed, half; group 2 moves the mouth while
  // a voice speaks.
  set.anims = {{0, {0}}, {1, {1, 2, 3, 2}}, {2, {4, 5, 4, 6}}};
  // Written last, so a picture that fails returns before a description naming it is produced.
  return WriteDescription(ctx.dir / "aa_aoi.json", set);
}

// ---- Ren -------------------------------------------------------------------------------------

constexpr int kRenW = 400, kRenH = 620, kRenFrames = 5;
// The body stands 20 pixels left of the canvas's middle to make room for the wave. In frame 4 the
// outermost finger reaches about x = 382; with a centre of 200 it would pass the edge at 400.
constexpr float kRenCx = 180;

// Frame 0: arm down. Frames 1..4: the right arm raised, the forearm swinging.
Canvas DrawRen(int frame) {
  Canvas c(kRenW, kRenH);
  const float cx = kRenCx;
  const Rgba jacket = Hex(0x3E5A78), hair = Hex(0x4A3228);
  auto hair_paint = [&](Vec p) {
    Rgba col = Mix(hair, Hex(0x6A4838), Clamp01((p.y - 70) / 120));
    float sheen = std::exp(-std::pow((p.y - 100 - 0.1f * std::abs(p.x - cx)) / 8.0f, 2.0f));
    return Mix(col, Hex(0xB08A70), sheen * 0.4f);
  };
  Outlined(
      c,
      [&](Vec p) {
        return SdCapsule(p, {cx, 230}, {cx, 290}, 18);
      },
      kSkinShade);
  auto torso = Mirrored(cx, {{-84, 290}, {-70, 640}});
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, torso) - 8; },
      [&](Vec p) { return Mix(jacket, Hex(0x2C4260), Clamp01((p.x - cx + 60) / 180)); });
  auto shirt = Mirrored(cx, {{-26, 284}, {0, 380}});
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, shirt); }, Hex(0xF4F4F4), 2.0f);
  std::array<Vec, 4> tie{{{cx - 8, 292}, {cx + 8, 292}, {cx + 5, 360}, {cx - 5, 360}}};
  Outlined(
      c, [&](Vec p) { return SdPolygon(p, tie); }, Hex(0xB03A3A), 2.0f);
  for (float y = 400; y < 600; y += 50)
    Outlined(
        c,
        [&](Vec p) {
          return SdCircle(p, {cx, y}, 5);
        },
        Hex(0xD8C07A), 1.5f);
  DrawArm(c, {cx - 76, 306}, {cx - 96, 440}, {cx - 88, 548}, jacket, false);
  if (frame == 0) {
    DrawArm(c, {cx + 76, 306}, {cx + 96, 440}, {cx + 88, 548}, jacket, false);
  } else {
    const float swing[] = {0, -22, -4, 14, 30};
    // The angle is measured from straight up, positive to the right. Frame 1, at -22 degrees, puts
    // the hand near (278, 151) and frame 4, at 30, near (358, 156). The first entry of swing only
    // keeps the index equal to the frame number, as frame 0 takes the other branch.
    float a = swing[frame] * kPi / 180;
    Vec elbow{cx + 132, 236};
    DrawArm(c, {cx + 72, 306}, elbow, {elbow.x + 92 * std::sin(a), elbow.y - 92 * std::cos(a)}, jacket, true);
  }
  Outlined(
      c,
      [&](Vec p) {
        return SdEllipse(p, {cx - 64, 178}, 8, 13);
      },
      kSkin);
  Outlined(
      c,
      [&](Vec p) {
        return SdEllipse(p, {cx + 64, 178}, 8, 13);
      },
      kSkin);
  Outlined(
      c,
      [&](Vec p) {
        // Works like Aoi's jaw: the floor of 36 keeps rx positive for rows far below the chin,
        // where the slope alone would reach zero at y = 454.
        float rx = p.y > 190 ? std::max(66.0f - (p.y - 190) * 0.25f, 36.0f) : 66.0f;
        return SdEllipse(p, {cx, 165}, rx, 76);
      },
      kSkin);
  EyeLook eyes{13, 15, Hex(0x2E4A3A), Hex(0x7AA870)};
  DrawEye(c, {cx - 25, 180}, Eye::kOpen, eyes, true);
  DrawEye(c, {cx + 25, 180}, Eye::kOpen, eyes, false);
  c.Line({cx - 42, 151}, {cx - 27, 146}, 4.0f, hair);
  c.Line({cx - 27, 146}, {cx - 12, 146}, 4.0f, hair);
  c.Line({cx + 12, 146}, {cx + 27, 146}, 4.0f, hair);
  c.Line({cx + 27, 146}, {cx + 42, 151}, 4.0f, hair);
  c.Line({cx + 1, 198}, {cx - 1, 203}, 2.0f, Hex(0xD9A08A));
  DrawMouth(c, {cx, 222}, frame == 0 ? Mouth::kRest : Mouth::kSmile);
  // Short spiky hair.
  Outlined(
      c,
      [&](Vec p) {
        float spikes = 72 - 26 * Tri((p.x - cx) / 30.0f);
        // The max trims the cap along a toothed edge between y = 122 and y = 136, above the brows.
        // The min below then merges it with the top piece into one outlined shape.
        float cap =
            std::max(SdEllipse(p, {cx, 118}, 80, 64), p.y - (122 + 14 * Tri((p.x - cx) / 26.0f + 0.5f)));
        float top = std::max({SdEllipse(p, {cx, 112}, 78, 60), spikes - p.y, p.y - 128});
        return std::min(cap, top);
      },
      hair_paint);
  return c;
}

Result<void> Ren(const Context& ctx) {
  FrameSet set;
  set.kind = 3;
  // Frames are pushed in number order, so the numbers in set.anims are frame numbers too.
  for (int f = 0; f < kRenFrames; ++f) {
    std::string name = "chr_ren." + std::to_string(f);
    if (auto r = ctx.Alpha(name, DrawRen(f)); !r) return r;
    set.frames.push_back(name + ".png");
  }
  // Pattern 0 stands still, pattern 1 waves; it starts on the still frame, so a switch to it is immediate.
  set.anims = {{0, {0}}, {0, {0, 1, 2, 3, 4, 3, 2, 1}}};
  return WriteDescription(ctx.dir / "chr_ren.json", set);
}

}  // namespace

// Each job writes one character's pictures together with the description that lists them.
void AddFigureJobs(std::vector<Job>& jobs) {
  jobs.push_back({"aa_aoi", Aoi});
  jobs.push_back({"chr_ren", Ren});
}

}  // namespace nem::gen
