// Interface art: title-screen buttons (three states stacked: normal, under the pointer, pressed),
// the gauge frame, the message window, the name plate, the prompts and the choice bar.

#include <array>

#include "pictures.h"

namespace nem::gen {

namespace {

constexpr int kButtonW = 300, kButtonH = 56;

struct TitleButton {
  const char* name;
  const char* caption;
};
constexpr TitleButton kTitleButtons[] = {
    {"btn_start", "はじめから"}, {"btn_load", "つづきから"}, {"btn_gallery", "ギャラリー"},
    {"btn_recollect", "回想"},   {"btn_music", "音楽"},      {"btn_endings", "エンディング"},
    {"btn_settings", "設定"},    {"btn_quit", "終了"},
};

// One state of a pill-shaped button drawn at row `top` of the sheet.
void ButtonState(Canvas& c, Font& font, const char* caption, int state, int top) {
  const float w = kButtonW, h = kButtonH;
  // A pressed button sits 2 px lower. The pill is 46 px high, so it covers rows 4 to 50 of its
  // cell normally and 6 to 52 when pressed, both inside the 56 px cell. The caption and gradient
  // hang on centre and y0, so they move with it.
  const float dy = state == 2 ? 2.0f : 0.0f;
  const float y0 = float(top) + 4 + dy, bh = h - 10;
  Vec centre{w / 2, y0 + bh / 2};
  // The glow is painted before the border so the pill covers its middle, and its box is the
  // state's own cell, which keeps the soft edge out of the neighbouring states.
  if (state == 1) {
    c.Fill(
        {0, top, kButtonW, top + kButtonH},
        [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 4, bh / 2, bh / 2); }, Hex(0xFFB8D8, 0.55f), 8);
  }
  const Rgba border = state == 0 ? Hex(0x8A7AC0, 0.85f) : state == 1 ? Hex(0xE87AAE) : Hex(0x6A5AA0);
  c.Fill(
      {0, top, kButtonW, top + kButtonH},
      [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 8, bh / 2, bh / 2); }, border);
  const Rgba top_col = state == 0   ? Hex(0xFFFFFF, 0.72f)
                       : state == 1 ? Hex(0xFFFFFF, 0.95f)
                                    : Hex(0xB8A8E8, 0.95f);
  const Rgba bottom_col = state == 0   ? Hex(0xEDE6FA, 0.72f)
                          : state == 1 ? Hex(0xFFE4F0, 0.95f)
                                       : Hex(0x9A88D8, 0.95f);
  // The inner pill is 2.5 px smaller on each side than the border pill, half-width 139.5 against
  // 142, so the border shows as a rim. The colour runs from top_col at y0 to bottom_col at y0 +
  // 46.
  c.Fill(
      {0, top, kButtonW, top + kButtonH},
      [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 10.5f, bh / 2 - 2.5f, bh / 2 - 2.5f); },
      [&](Vec p) { return Mix(top_col, bottom_col, Clamp01((p.y - y0) / bh)); });
  if (state == 1) {
    // A small sparkle marks the button under the pointer.
    Vec s{34, centre.y};
    c.Line({s.x - 8, s.y}, {s.x + 8, s.y}, 2.5f, Hex(0xE87AAE));
    c.Line({s.x, s.y - 8}, {s.x, s.y + 8}, 2.5f, Hex(0xE87AAE));
    c.Circle(s, 3, Hex(0xFFFFFF));
  }
  TextStyle style{.size = 26,
                  .fill = state == 2   ? Hex(0xFFFFFF)
                          : state == 1 ? Hex(0x4A2A6A)
                                       : Hex(0x5A4A8A),
                  .outline = state == 2 ? Hex(0x5A4A8A, 0.8f) : Hex(0xFFFFFF, 0.8f),
                  .outline_width = 2,
                  .letter_spacing = 2};
  DrawTextCentred(c, font, caption, w / 2, centre.y + 1, style);
}

// Writes one 300 x 168 sheet per entry, with the states at rows 0, 56 and 112. The first failure
// ends the job, and sheets already written stay on disk.
Result<void> TitleButtons(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  for (const TitleButton& b : kTitleButtons) {
    Canvas c(kButtonW, kButtonH * 3);
    for (int state = 0; state < 3; ++state) ButtonState(c, **font, b.caption, state, state * kButtonH);
    if (auto r = ctx.Alpha(b.name, c); !r) return r;
  }
  return {};
}

constexpr TitleButton kWindowButtons[] = {
    {"wbtn_log", "ログ"}, {"wbtn_auto", "オート"}, {"wbtn_skip", "スキップ"}};

Result<void> WindowButtons(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  for (const TitleButton& b : kWindowButtons) {
    if (auto r = ctx.Alpha(b.name, WindowButtonPicture(**font, b.caption)); !r) return r;
  }
  return {};
}

// 440 x 40; the trough a gauge fills is the rectangle (20, 12, 400, 16) inside it.
Result<void> Gauge(const Context& ctx) {
  Canvas c(440, 40);
  // Each ring lies 2 px further in than the last and its radius is half its height, so the three
  // fills leave concentric bands.
  c.RoundRect(1, 1, 438, 38, 19, Hex(0x2A2440, 0.85f), 1.5f);
  c.RoundRect(3, 3, 434, 34, 17, Hex(0x8A7AC0, 0.9f), 1.5f);
  c.RoundRect(5, 5, 430, 30, 15, Hex(0x2A2440, 0.9f), 1.5f);
  // The trough is painted over x 19 to 421 and y 11 to 29, one pixel more on each side than the
  // rectangle the gauge fills. The clip box leaves another pixel for the soft edge.
  c.Fill(
      {18, 10, 422, 30},
      [](Vec p) {
        return SdRoundBox(p, {220, 20}, 201, 9, 2);
      },
      [](Vec p) { return Mix(Hex(0x14101F), Hex(0x302848), Clamp01((p.y - 11) / 18)); });
  // Quarter marks of the 400 px trough that starts at x = 20: 20 + 100 = 120, then 220 and 320.
  for (float x : {120.0f, 220.0f, 320.0f}) c.Line({x, 11}, {x, 29}, 1.0f, Hex(0xFFFFFF, 0.18f));
  return ctx.Alpha("gauge_frame", c);
}

// The message window frame, 1200 x 210, placed at (40, 500).
Result<void> MessageWindow(const Context& ctx) {
  const float w = 1200, h = 210;
  Canvas c{int(w), int(h)};
  Vec centre{w / 2, h / 2};
  c.Fill(
      c.Bounds(), [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 2, h / 2 - 2, 18); },
      Hex(0xD8DCF8, 0.95f), 1.5f);
  c.Fill(
      c.Bounds(), [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 4.5f, h / 2 - 4.5f, 16); },
      [&](Vec p) {
        Rgba col = Mix(Hex(0x1C2248, 0.78f), Hex(0x10142E, 0.88f), p.y / h);
        // Adds a soft highlight band centred on y = 20. Its weight is 0.25 there and falls to 0.25
        // / e, about 0.09, 18 px away at y = 38.
        return Mix(col, Hex(0x3A3C78, 0.8f), 0.25f * std::exp(-std::pow((p.y - 20) / 18, 2.0f)));
      });
  c.Fill(
      c.Bounds(), [&](Vec p) { return std::abs(SdRoundBox(p, centre, w / 2 - 12, h / 2 - 12, 10)) - 0.6f; },
      Hex(0xC8D0F0, 0.35f));
  for (Vec d : {Vec{22, 22}, Vec{w - 22, 22}, Vec{22, h - 22}, Vec{w - 22, h - 22}}) {
    std::array<Vec, 4> diamond{{{d.x, d.y - 7}, {d.x + 7, d.y}, {d.x, d.y + 7}, {d.x - 7, d.y}}};
    c.Polygon(diamond, Hex(0xF0B8D8, 0.9f));
  }
  return ctx.Alpha("msgwnd", c);
}

// The plate behind the speaker's name, 304 x 96. The engine reads it as a plain bitmap without
// alpha, so it stands on the message window's navy.
Result<void> NamePlate(const Context& ctx) {
  Canvas c(304, 96);
  Vec centre{152, 52};
  // A distance of -1 everywhere counts each pixel as inside, so the whole canvas is filled. This
  // has to come first: the RGB file drops alpha, and the translucent layers that follow need a
  // colour to blend with.
  c.Fill(
      c.Bounds(), [](Vec) { return -1.0f; }, Hex(0x141c38));
  c.Fill(
      c.Bounds(), [&](Vec p) { return SdRoundBox(p, centre, 146, 26, 26); }, Hex(0x000000, 0.25f), 8);
  c.Fill(
      c.Bounds(),
      [&](Vec p) {
        return SdRoundBox(p, {152, 48}, 140, 24, 24);
      },
      Hex(0xF8F0FF), 1.2f);
  // The blend spans the coloured pill's own width: it starts at x = 152 - 137 = 15 and is 2 x 137
  // = 274 long. A new half-width means new values for both.
  c.Fill(
      c.Bounds(),
      [&](Vec p) {
        return SdRoundBox(p, {152, 48}, 137, 21, 21);
      },
      [](Vec p) { return Mix(Hex(0xB89AE8), Hex(0xE87AAE), Clamp01((p.x - 15) / 274)); }, 1.2f);
  c.Fill(
      c.Bounds(),
      [&](Vec p) {
        // The larger of two distances is negative only where both are, so the gloss covers just
        // the part of the pill above y = 44.
        return std::max(SdRoundBox(p, {152, 48}, 137, 21, 21), p.y - 44);
      },
      Hex(0xFFFFFF, 0.18f));
  // A nonzero seed turns on the dither in WritePng, and a fixed one keeps the file's bytes the
  // same on every run.
  return ctx.Opaque("namewnd1", c, 41);
}

// The two cells every window shares, plain bitmaps: the name cell gives the name area its size
// (the plate's), the message cell is a small square of the window's navy.
Result<void> NameCell(const Context& ctx) {
  Canvas c(304, 96);
  c.Fill(
      c.Bounds(), [](Vec) { return -1.0f; }, Hex(0x141c38));
  return ctx.Opaque("namecell1", c, 42);
}

// The navy here is also the backdrop in NamePlate and NameCell. Change it in all three, or the
// cells no longer match the plate.
Result<void> MessageCell(const Context& ctx) {
  Canvas c(32, 32);
  c.Fill(
      c.Bounds(), [](Vec) { return -1.0f; }, Hex(0x141c38));
  return ctx.Opaque("msgcell1", c, 43);
}

// Page prompt, 48 x 192: four square frames of a bobbing arrow. The engine shows them from the last
// to the first, so the offsets read 3, 6, 3, 0 in playing order.
Result<void> PagePrompt(const Context& ctx) {
  Canvas c(48, 192);
  const float order[] = {0, 3, 6, 3};  // frame k drawn with this drop
  for (int k = 0; k < 4; ++k) {
    // Frame 2 gives 96 + 12 + 6 = 114, so the arrow's tip is at 136 and its 2 px white rim ends at
    // 138, before the cell ends at 144.
    float y = float(k) * 48 + 12 + order[k];
    c.Glow({24, y + 12}, 22, Hex(0xFFB8D8, 0.45f));
    std::array<Vec, 3> tri{{{10, y}, {38, y}, {24, y + 22}}};
    c.Fill(
        c.Clip({0, k * 48, 48, k * 48 + 48}), [&](Vec p) { return SdPolygon(p, tri) - 2.0f; }, Hex(0xFFFFFF));
    c.Polygon(tri, Hex(0xE87AAE));
  }
  return ctx.Alpha("prompt_page", c);
}

// Line (pause) prompt, 32 x 128: four square frames of a twinkling star.
Result<void> LinePrompt(const Context& ctx) {
  Canvas c(32, 128);
  const float scale[] = {1.0f, 0.82f, 0.64f, 0.82f};
  for (int k = 0; k < 4; ++k) {
    Vec m{16, float(k) * 32 + 16};
    float s = scale[k] * 12;
    c.Glow(m, 15, Hex(0xC8B8FF, 0.5f * scale[k]));
    std::array<Vec, 8> star;
    // Eight corners 45 degrees apart, starting straight up because y grows downwards. Even corners
    // lie at s and odd ones at 0.38 s, which makes a four-pointed star; in frame 0 the radii are
    // 12 and 4.56.
    for (int i = 0; i < 8; ++i) {
      float a = float(i) * kPi / 4 - kPi / 2, r = (i % 2 == 0) ? s : s * 0.38f;
      star[i] = {m.x + r * std::cos(a), m.y + r * std::sin(a)};
    }
    c.Fill(
        c.Clip({0, k * 32, 32, k * 32 + 32}), [&](Vec p) { return SdPolygon(p, star) - 1.5f; },
        Hex(0xFFFFFF));
    c.Polygon(star, Hex(0x9A7FE0));
  }
  return ctx.Alpha("prompt_line", c);
}

// Choice bar, 760 x 52 per state, three states stacked like a button.
Result<void> ChoiceBar(const Context& ctx) {
  const float w = 760, h = 52;
  Canvas c{int(w), int(h * 3)};
  for (int state = 0; state < 3; ++state) {
    float top = float(state) * h;
    Vec centre{w / 2, top + h / 2};
    Box box{0, int(top), int(w), int(top + h)};
    const Rgba border = state == 0 ? Hex(0xC8D0F0, 0.7f) : Hex(0xF0A0C8);
    const Rgba fill0 = state == 0   ? Hex(0x1C2248, 0.7f)
                       : state == 1 ? Hex(0x4A3A7A, 0.85f)
                                    : Hex(0x6A4A8A, 0.9f);
    const Rgba fill1 = state == 0   ? Hex(0x10142E, 0.75f)
                       : state == 1 ? Hex(0x2A2050, 0.85f)
                                    : Hex(0x4A3070, 0.9f);
    if (state > 0)
      c.Fill(
          box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 3, h / 2 - 3, 8); }, Hex(0xF0A0C8, 0.4f), 6);
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 8, h / 2 - 6, 6); }, border, 1.2f);
    // The inner box runs from top + 8 to top + 44, which is why the gradient subtracts 8 and
    // divides by 52 - 16 = 36.
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 10, h / 2 - 8, 5); },
        [&](Vec p) { return Mix(fill0, fill1, Clamp01((p.y - top - 8) / (h - 16))); }, 1.2f);
    std::array<Vec, 4> diamond{{{30, centre.y - 7}, {37, centre.y}, {30, centre.y + 7}, {23, centre.y}}};
    c.Polygon(diamond, state == 0 ? Hex(0xC8D0F0, 0.8f) : Hex(0xFFFFFF));
  }
  return ctx.Alpha("choice_bar", c);
}

}  // namespace

// Kept outside the unnamed namespace because pictures.h declares it. The pressed state differs
// from the one under the pointer only in its fill; unlike the title buttons, nothing moves.
Canvas WindowButtonPicture(Font& font, std::string_view caption) {
  constexpr int kW = 100, kH = 32;
  Canvas c(kW, kH * 3);
  for (int state = 0; state < 3; ++state) {
    const float top = float(state * kH);
    const Vec centre{kW / 2.0f, top + kH / 2.0f};
    const Rgba border = state == 0 ? Hex(0xC8D0F0, 0.7f) : Hex(0xE87AAE);
    const Rgba fill = state == 0   ? Hex(0x1C2248, 0.7f)
                      : state == 1 ? Hex(0x3A3C78, 0.9f)
                                   : Hex(0xE87AAE, 0.9f);
    const Box area{0, int(top), kW, int(top) + kH};
    c.Fill(
        area, [&](Vec p) { return SdRoundBox(p, centre, kW / 2.0f - 3, 12, 12); }, border);
    c.Fill(
        area, [&](Vec p) { return SdRoundBox(p, centre, kW / 2.0f - 4.5f, 10.5f, 10.5f); }, fill);
    TextStyle style{.size = 16, .fill = Hex(0xFFFFFF), .outline = Hex(0x10142E, 0.6f), .outline_width = 1};
    DrawTextCentred(c, font, caption, centre.x, centre.y + 1, style);
  }
  return c;
}

// The strings are job names, matched against the command line and put before error messages. They
// need not be file names: btn_title writes eight sheets and wbtn three.
void AddInterfaceJobs(std::vector<Job>& jobs) {
  jobs.push_back({"btn_title", TitleButtons});
  jobs.push_back({"gauge_frame", Gauge});
  jobs.push_back({"msgwnd", MessageWindow});
  jobs.push_back({"namewnd1", NamePlate});
  jobs.push_back({"namecell1", NameCell});
  jobs.push_back({"msgcell1", MessageCell});
  jobs.push_back({"wbtn", WindowButtons});
  jobs.push_back({"prompt_page", PagePrompt});
  jobs.push_back({"prompt_line", LinePrompt});
  jobs.push_back({"choice_bar", ChoiceBar});
}

}  // namespace nem::gen
