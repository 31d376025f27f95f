// Rule images for transitions (grey ramps: the darkest pixels change first) and the overlay
// pictures that scroll over the screen (tileable, so the wrap-around shows no seam).

#include "pictures.h"

namespace nem::gen {

namespace {

constexpr int kW = 1280, kH = 720;

Canvas GreyFrom(int w, int h, auto value) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = float(value(x, y)) / 255.0f;
      c.At(x, y) = {v, v, v, 1};
    }
  return c;
}

// Left to right: column x has the value round(x * 255 / 1279).
Result<void> RuleWipe(const Context& ctx) {
  return ctx.Grey("rule_wipe",
                  GreyFrom(kW, kH, [](int x, int) { return (x * 255 + (kW - 1) / 2) / (kW - 1); }));
}

// From the centre outwards.
Result<void> RuleRadial(const Context& ctx) {
  const float dmax = std::hypot(640.0f, 360.0f);
  return ctx.Grey("rule_radial", GreyFrom(kW, kH, [&](int x, int y) {
                    float d = std::hypot(float(x) + 0.5f - 640, float(y) + 0.5f - 360) / dmax;
                    return int(std::lround(std::min(d, 1.0f) * 255));
                  }));
}

// Sixteen horizontal blinds of 45 rows, each opening from its top row down.
Result<void> RuleBlinds(const Context& ctx) {
  return ctx.Grey("rule_blinds", GreyFrom(kW, kH, [](int, int y) { return (y % 45) * 255 / 44; }));
}

// 640 x 360, stretched to the screen by the engine: an iris opening in the shape of a flower.
Result<void> RuleFlower(const Context& ctx) {
  const float dmax = std::hypot(320.0f, 180.0f) * 1.25f;
  return ctx.Grey("rule_flower", GreyFrom(640, 360, [&](int x, int y) {
                    float dx = float(x) + 0.5f - 320, dy = float(y) + 0.5f - 180;
                    float petals = 1 + 0.25f * std::cos(5 * std::atan2(dy, dx));
                    float v = Clamp01(std::hypot(dx, dy) * petals / dmax);
                    return int(std::lround(v * 255));
                  }));
}

// Soft diagonal light rays, tileable over 1280 x 720.
Result<void> OverlayLight(const Context& ctx) {
  Canvas c(kW, kH);
  const int mult[] = {1, 2, 3, 5, 8};
  c.Paint([&](float x, float y) {
    float u = 2 * x / kW + y / kH;  // one period along the ray normal per (2, 1) lattice step
    float rays = 0, norm = 0;
    for (int i = 0; i < 5; ++i) {
      float w = 1.0f / float(i + 1);
      float s = 0.5f + 0.5f * std::cos(2 * kPi * (u * float(mult[i]) + Hash01(i, 0, 131)));
      rays += w * std::pow(s, 3.0f);
      norm += w;
    }
    rays /= norm;
    float haze = Fbm(x / kW * 4, y / kH * 4, 133, 3, 4, 4);
    float a = Clamp01(rays * 0.9f * (0.5f + haze)) * 0.5f;
    return Rgba{1.0f, 0.96f, 0.85f, a};
  });
  return ctx.Alpha("ov_light", c);
}

// Drifting mist, 1024 x 720 (smaller than the screen: the engine does not draw it).
Result<void> OverlayMist(const Context& ctx) {
  const int w = 1024;
  Canvas c(w, kH);
  c.Paint([&](float x, float y) {
    float n = Fbm(x / 128.0f, y / 120.0f, 141, 4, 8, 6);
    float a = Smooth(0.35f, 0.8f, n) * 0.55f;
    return Rgba{0.88f, 0.92f, 1.0f, a};
  });
  return ctx.Alpha("ov_mist", c);
}

}  // namespace

void AddEffectJobs(std::vector<Job>& jobs) {
  jobs.push_back({"rule_wipe", RuleWipe});
  jobs.push_back({"rule_radial", RuleRadial});
  jobs.push_back({"rule_blinds", RuleBlinds});
  jobs.push_back({"rule_flower", RuleFlower});
  jobs.push_back({"ov_light", OverlayLight});
  jobs.push_back({"ov_mist", OverlayMist});
}

}  // namespace nem::gen
