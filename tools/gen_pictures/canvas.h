// A floating-point RGBA canvas with anti-aliased shapes and deterministic noise, used to draw the
// demo game's pictures. Colours are straight (not premultiplied) alpha, 0..1 per channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace nem::gen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Vec {
  float x = 0, y = 0;
};

// A pixel rectangle, x0/y0 inclusive, x1/y1 exclusive.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

constexpr float kPi = 3.14159265358979f;

inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// 0xRRGGBB with an alpha.
Rgba Hex(uint32_t rgb, float a = 1.0f);
Rgba Mix(Rgba x, Rgba y, float t);
Rgba Scale(Rgba c, float k);  // colour channels times k, alpha unchanged
Rgba WithAlpha(Rgba c, float a);

// Colour stops along 0..1, evaluated piecewise linear.
struct Stop {
  float at;
  Rgba colour;
};
Rgba Gradient(std::span<const Stop> stops, float t);

// Deterministic noise: integer hash, value noise on a lattice and fractal sums of it. The
// periodic forms repeat every `period_x` by `period_y` lattice cells, so a picture drawn with them
// tiles without seams.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
float Hash01(int32_t x, int32_t y, uint32_t seed);
float ValueNoise(float x, float y, uint32_t seed, int period_x = 0, int period_y = 0);
float Fbm(float x, float y, uint32_t seed, int octaves, int period_x = 0, int period_y = 0);

// Signed distances (negative inside) of the basic shapes.
float SdCircle(Vec p, Vec c, float r);
float SdEllipse(Vec p, Vec c, float rx, float ry);
float SdRoundBox(Vec p, Vec c, float half_w, float half_h, float radius);
float SdCapsule(Vec p, Vec a, Vec b, float r);
float SdPolygon(Vec p, std::span<const Vec> pts);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, Rgba fill = {}) : w_(w), h_(h), px_(size_t(w) * h, fill) {}

  int Width() const { return w_; }
  int Height() const { return h_; }
  Rgba& At(int x, int y) { return px_[size_t(y) * w_ + x]; }
  const Rgba& At(int x, int y) const { return px_[size_t(y) * w_ + x]; }
  Box Bounds() const { return {0, 0, w_, h_}; }

  // Lays colour c over one pixel, its alpha scaled by coverage ("over" compositing).
  void Blend(int x, int y, Rgba c, float coverage);

  // Sets every pixel of the canvas from fn(x, y).
  template <class Fn>
  void Paint(Fn fn) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) At(x, y) = fn(float(x) + 0.5f, float(y) + 0.5f);
  }

  // Fills the shape of a signed distance function inside box. The edge is anti-aliased over
  // `soft` pixels; paint(x, y) gives the colour at each pixel centre.
  template <class Sdf, class PaintFn>
  void Fill(Box box, Sdf sdf, PaintFn paint, float soft = 1.0f) {
    box = Clip(box);
    // Tiles whose centre lies far outside the shape are skipped. The distance functions here are
    // not all exact (some grow faster than the true distance), hence the generous margin.
    constexpr int kTile = 16;
    const float margin = 2.0f * kTile * 0.7072f + soft + 2.0f;
    for (int ty = box.y0; ty < box.y1; ty += kTile)
      for (int tx = box.x0; tx < box.x1; tx += kTile) {
        int ex = std::min(tx + kTile, box.x1), ey = std::min(ty + kTile, box.y1);
        if (sdf(Vec{float(tx + ex) / 2, float(ty + ey) / 2}) > margin) continue;
        for (int y = ty; y < ey; ++y)
          for (int x = tx; x < ex; ++x) {
            Vec p{float(x) + 0.5f, float(y) + 0.5f};
            float cov = Clamp01(0.5f - sdf(p) / soft);
            if (cov > 0) Blend(x, y, paint(p), cov);
          }
      }
  }
  template <class Sdf>
  void Fill(Box box, Sdf sdf, Rgba colour, float soft = 1.0f) {
    Fill(
        box, sdf, [colour](Vec) { return colour; }, soft);
  }

  // Common shapes with a flat colour.
  void Circle(Vec c, float r, Rgba colour, float soft = 1.0f);
  void Ellipse(Vec c, float rx, float ry, Rgba colour, float soft = 1.0f);
  void RoundRect(float x, float y, float w, float h, float radius, Rgba colour, float soft = 1.0f);
  void Line(Vec a, Vec b, float width, Rgba colour, float soft = 1.0f);
  void Polygon(std::span<const Vec> pts, Rgba colour, float soft = 1.0f);
  // A soft radial light: colour with alpha falling from `a` at the centre to 0 at radius r.
  void Glow(Vec c, float r, Rgba colour, float falloff = 2.0f);

  // Lays src over this canvas with its top-left corner at (x, y).
  void Draw(const Canvas& src, int x, int y, float opacity = 1.0f);
  Canvas Crop(int x, int y, int w, int h) const;
  // Box blur of every channel, premultiplied so transparent pixels do not darken edges.
  void Blur(int radius);

  // Limits every later drawing call to a rectangle (the whole canvas by default), so a picture
  // needed only in part is drawn only there.
  void SetClip(Box b) { clip_ = b; }
  Box Clip(Box b) const {
    Box limit = clip_.x1 > clip_.x0 ? clip_ : Bounds();
    return {std::max({b.x0, limit.x0, 0}), std::max({b.y0, limit.y0, 0}), std::min({b.x1, limit.x1, w_}),
            std::min({b.y1, limit.y1, h_})};
  }

 private:
  int w_ = 0, h_ = 0;
  Box clip_;
  std::vector<Rgba> px_;
};

// The bounding box of a circle of radius r around c, with a margin for the soft edge.
Box Around(Vec c, float rx, float ry, float margin = 2.0f);

}  // namespace nem::gen
