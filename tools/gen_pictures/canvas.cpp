/*
 * Computes the colours, noise, shape distances and pixel blending that pictures are drawn with.
 * Each flat shape builds a bounding box with room for its soft edge and hands it to Fill with a
 * signed distance; Fill clips the box, turns distance into coverage and lays the colour down
 * through Blend. Glow and Draw do their own clipping and also end in Blend, while Crop and Blur
 * work on the pixels directly and ignore the clip rectangle. Noise depends only on its arguments,
 * so a repeated call gives the same picture.
 */
#include "canvas.h"

namespace nem::gen {

Rgba Hex(uint32_t rgb, float a) {
  return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, a};
}

Rgba Mix(Rgba x, Rgba y, float t) {
  return {Lerp(x.r, y.r, t), Lerp(x.g, y.g, t), Lerp(x.b, y.b, t), Lerp(x.a, y.a, t)};
}

Rgba Scale(Rgba c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

Rgba WithAlpha(Rgba c, float a) {
  return {c.r, c.g, c.b, a};
}

// Needs at least one stop, in rising order; t outside the stops takes the nearest end colour. Two
// stops at the same place make a hard step: with both at 0.5, t = 0.5 gives the first one's colour
// and anything above starts from the second's.
Rgba Gradient(std::span<const Stop> stops, float t) {
  if (t <= stops.front().at) return stops.front().colour;
  for (size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at) {
      float span = stops[i].at - stops[i - 1].at;
      return Mix(stops[i - 1].colour, stops[i].colour, span > 0 ? (t - stops[i - 1].at) / span : 1.0f);
    }
  return stops.back().colour;
}

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Hash01(int32_t x, int32_t y, uint32_t seed) {
  // Keeping 24 bits lets a float hold the number exactly, so the result stays below 1; all 32 bits
  // could round up to 1.
  return float(Hash(x, y, seed) >> 8) / float(1 << 24);
}

namespace {

int Wrap(int v, int period) {
  if (period <= 0) return v;
  v %= period;
  // The remainder keeps the sign of v: -1 with period 4 gives -1 and is moved to 3.
  return v < 0 ? v + period : v;
}

}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int period_x, int period_y) {
  // Floor rather than a cast keeps cells even across zero: -0.25 is cell -1 with fraction 0.75.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // The neighbour is wrapped after adding 1, so with period 4 cell 3 blends back into cell 0 and
  // the edges meet.
  int x0 = Wrap(ix, period_x), x1 = Wrap(ix + 1, period_x);
  int y0 = Wrap(iy, period_y), y1 = Wrap(iy + 1, period_y);
  float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
  float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period_x, int period_y) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + uint32_t(i) * 101u, period_x, period_y);
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    // The period doubles along with the coordinates, so every octave still tiles over the same
    // area. Dividing by norm (0.875 for three octaves) brings the sum back to 0..1; octaves must
    // be at least 1.
    period_x *= 2;
    period_y *= 2;
  }
  return sum / norm;
}

float SdCircle(Vec p, Vec c, float r) {
  return std::hypot(p.x - c.x, p.y - c.y) - r;
}

float SdEllipse(Vec p, Vec c, float rx, float ry) {
  // Distance scaled back from the unit circle; close enough near the edge for anti-aliasing.
  float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
  float k = std::hypot(dx, dy);
  // The exact centre has no direction to divide by; the nearest edge lies one smaller radius away.
  if (k == 0) return -std::min(rx, ry);
  float gx = dx / (rx * k), gy = dy / (ry * k);  // gradient of k, divided by k
  float g = std::hypot(gx * k, gy * k);
  return (k - 1) / std::max(g, 1e-6f);
}

float SdRoundBox(Vec p, Vec c, float half_w, float half_h, float radius) {
  // Measures from a box shrunk by the radius, which is taken off again at the end. At the centre
  // of a 20 x 10 box with radius 2, qx = -8 and qy = -3, giving -3 - 2 = -5.
  float qx = std::abs(p.x - c.x) - half_w + radius;
  float qy = std::abs(p.y - c.y) - half_h + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdCapsule(Vec p, Vec a, Vec b, float r) {
  float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  float len2 = bx * bx + by * by;
  float h = len2 > 0 ? Clamp01((px * bx + py * by) / len2) : 0.0f;
  return std::hypot(px - bx * h, py - by * h) - r;
}

// Keeps the smallest squared distance to an edge and flips the sign at each edge crossed by a ray
// from p, so an odd count means inside. Either winding works. v must not be empty, and
// neighbouring points must differ because the edge length is a divisor.
float SdPolygon(Vec p, std::span<const Vec> v) {
  float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = p.x - v[i].x, wy = p.y - v[i].y;
    float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    float bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

Box Around(Vec c, float rx, float ry, float margin) {
  return {int(std::floor(c.x - rx - margin)), int(std::floor(c.y - ry - margin)),
          int(std::ceil(c.x + rx + margin)) + 1, int(std::ceil(c.y + ry + margin)) + 1};
}

void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  Rgba& d = At(x, y);
  float sa = Clamp01(c.a * coverage);
  // Leaving here also keeps oa above 0 for the divisions. Half-covered white over an empty pixel
  // gives sa = oa = 0.5: the colour stays full white and only alpha is halved. x and y must lie on
  // the canvas.
  if (sa <= 0) return;
  float da = d.a * (1 - sa);
  float oa = sa + da;
  d.r = (c.r * sa + d.r * da) / oa;
  d.g = (c.g * sa + d.g * da) / oa;
  d.b = (c.b * sa + d.b * da) / oa;
  d.a = oa;
}

void Canvas::Circle(Vec c, float r, Rgba colour, float soft) {
  Fill(
      Around(c, r, r, soft), [&](Vec p) { return SdCircle(p, c, r); }, colour, soft);
}

void Canvas::Ellipse(Vec c, float rx, float ry, Rgba colour, float soft) {
  Fill(
      Around(c, rx, ry, soft), [&](Vec p) { return SdEllipse(p, c, rx, ry); }, colour, soft);
}

void Canvas::RoundRect(float x, float y, float w, float h, float radius, Rgba colour, float soft) {
  Vec c{x + w / 2, y + h / 2};
  Fill(
      Around(c, w / 2, h / 2, soft), [&](Vec p) { return SdRoundBox(p, c, w / 2, h / 2, radius); }, colour,
      soft);
}

void Canvas::Line(Vec a, Vec b, float width, Rgba colour, float soft) {
  float r = width / 2;
  Box box{
      int(std::floor(std::min(a.x, b.x) - r - soft - 1)), int(std::floor(std::min(a.y, b.y) - r - soft - 1)),
      int(std::ceil(std::max(a.x, b.x) + r + soft + 2)), int(std::ceil(std::max(a.y, b.y) + r + soft + 2))};
  Fill(
      box, [&](Vec p) { return SdCapsule(p, a, b, r); }, colour, soft);
}

void Canvas::Polygon(std::span<const Vec> pts, Rgba colour, float soft) {
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (Vec v : pts) {
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  }
  Box box{int(std::floor(x0 - soft - 1)), int(std::floor(y0 - soft - 1)), int(std::ceil(x1 + soft + 2)),
          int(std::ceil(y1 + soft + 2))};
  Fill(
      box, [&](Vec p) { return SdPolygon(p, pts); }, colour, soft);
}

void Canvas::Glow(Vec c, float r, Rgba colour, float falloff) {
  Box box = Clip(Around(c, r, r, 1));
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      float d = std::hypot(float(x) + 0.5f - c.x, float(y) + 0.5f - c.y) / r;
      // Inside the circle 1 - d is positive; with falloff 2, halfway out gives a coverage of 0.25.
      if (d < 1) Blend(x, y, colour, std::pow(1 - d, falloff));
    }
}

void Canvas::Draw(const Canvas& src, int x, int y, float opacity) {
  Box box = Clip({x, y, x + src.w_, y + src.h_});
  for (int yy = box.y0; yy < box.y1; ++yy)
    for (int xx = box.x0; xx < box.x1; ++xx) Blend(xx, yy, src.At(xx - x, yy - y), opacity);
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      int sx = x + xx, sy = y + yy;
      if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) out.At(xx, yy) = At(sx, sy);
    }
  return out;
}

void Canvas::Blur(int radius) {
  if (radius <= 0) return;
  std::vector<Rgba> tmp(px_.size());
  auto pass = [&](std::vector<Rgba>& from, std::vector<Rgba>& to, bool horizontal) {
    int n = horizontal ? w_ : h_, lines = horizontal ? h_ : w_;
    for (int l = 0; l < lines; ++l) {
      auto idx = [&](int i) { return horizontal ? size_t(l) * w_ + i : size_t(i) * w_ + l; };
      for (int i = 0; i < n; ++i) {
        float r = 0, g = 0, b = 0, a = 0;
        int lo = std::max(0, i - radius), hi = std::min(n - 1, i + radius);
        for (int k = lo; k <= hi; ++k) {
          const Rgba& s = from[idx(k)];
          r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
        }
        // Alpha is divided by the full window even at the border, as if empty pixels lay beyond:
        // with radius 2, the first pixel of an opaque row gets 3/5. Colour is divided by the
        // summed alpha instead, which turns it back to straight alpha.
        float cnt = float(2 * radius + 1);
        Rgba& d = to[idx(i)];
        d.a = a / cnt;
        if (a > 0) d.r = r / a, d.g = g / a, d.b = b / a;
      }
    }
  };
  pass(px_, tmp, true);
  pass(tmp, px_, false);
}

}  // namespace nem::gen
