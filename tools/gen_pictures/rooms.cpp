// The music room's pictures (bgmm_bk, the control sheet bgmm_cp and the title sheet bgmm000),
// laid out by the table the runtime reads, and the ending list's background (endm_bk) with a pale
// panel under the rows the runtime writes in black.

#include <array>
#include <cmath>

#include "pictures.h"
#include "screens/bgm_layout.h"
#include "screens/end_layout.h"

namespace nem::gen {

namespace {

namespace bl = bgm_layout;
namespace el = end_layout;

// The text of `utf8` centred vertically in the band [top, top + h), starting at `left`.
void TextLeft(Canvas& c, Font& font, const char* utf8, float left, float top, float h,
              const TextStyle& style) {
  const Mask m = font.Render(utf8, style.size, 0, style.letter_spacing);
  DrawTextCentred(c, font, utf8, left + float(m.w) / 2, top + h / 2, style);
}

// A musical note (an eighth note) with its head at `head`.
void Note(Canvas& c, Vec head, float size, Rgba colour) {
  c.Ellipse(head, size * 0.55f, size * 0.4f, colour, 1.2f);
  const Vec stem_top{head.x + size * 0.5f, head.y - size * 2.2f};
  c.Line({head.x + size * 0.5f, head.y}, stem_top, size * 0.16f, colour);
  c.Line(stem_top, {stem_top.x + size * 0.8f, stem_top.y + size * 0.9f}, size * 0.2f, colour);
}

Result<void> MusicBackground(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(1280, 720);
  c.Paint([](float x, float y) {
    const float t = Clamp01((y * 1.2f + x * 0.3f) / (720 * 1.2f + 1280 * 0.3f));
    return Mix(Hex(0x2A2456), Hex(0x0E1A3A), t);
  });
  // Stars and a few soft lights.
  for (int i = 0; i < 140; ++i) {
    const Vec p{1280 * Hash01(i, 0, 311), 720 * Hash01(i, 1, 311)};
    c.Circle(p, 0.6f + 1.4f * Hash01(i, 2, 311), Hex(0xFFFFFF, 0.35f + 0.5f * Hash01(i, 3, 311)), 1.0f);
  }
  for (int i = 0; i < 12; ++i) {
    const Vec p{1280 * Hash01(i, 4, 311), 720 * Hash01(i, 5, 311)};
    c.Glow(p, 60 + 80 * Hash01(i, 6, 311), Hex(0x9A7FE0, 0.18f));
  }
  // A staff of five lines drifting across the screen behind everything.
  for (int line = 0; line < 5; ++line) {
    const float base = 560 + 14 * float(line);
    c.Fill(
        c.Bounds(),
        [&](Vec p) { return std::abs(p.y - (base - 0.18f * p.x + 26 * std::sin(p.x / 170))) - 0.8f; },
        Hex(0xC8D0F0, 0.18f), 1.2f);
  }
  for (int i = 0; i < 9; ++i) {
    const float x = 140.0f * float(i) + 60;
    Note(c, {x, 620 - 0.18f * x + 26 * std::sin(x / 170) - 14 * float(i % 3)}, 10, Hex(0xE8D8FF, 0.35f));
  }
  // Panels behind the controls and the track list.
  c.RoundRect(30, 150, 280, 520, 22, Hex(0xFFFFFF, 0.10f), 2);
  const ButtonRecord& first = bl::kRecords[bl::kFirstTrack];
  const ButtonRecord& last = bl::kRecords[bl::kLastTrack];
  c.RoundRect(float(first.x - 28), float(first.y - 20), 560, float(last.y + last.height - first.y + 40), 22,
              Hex(0xFFFFFF, 0.10f), 2);
  for (int t = 0; t < bl::kTrackCount; ++t) {
    const ButtonRecord& r = bl::kRecords[size_t(bl::kFirstTrack + t)];
    c.Line({float(r.x), float(r.y + r.height + 6)}, {float(r.x + 500), float(r.y + r.height + 6)}, 1.0f,
           Hex(0xC8D0F0, 0.22f));
  }
  TextStyle title{.size = 44,
                  .fill = Hex(0xFFFFFF),
                  .outline = Hex(0x6A5AA0, 0.8f),
                  .outline_width = 3,
                  .shadow = Hex(0x000000, 0.4f),
                  .shadow_dx = 2,
                  .shadow_dy = 3,
                  .shadow_blur = 3,
                  .letter_spacing = 4};
  DrawTextCentred(c, **font, "MUSIC", 170, 70, title);
  TextStyle sub{.size = 20, .fill = Hex(0xD8D0F8), .letter_spacing = 6};
  DrawTextCentred(c, **font, "音楽鑑賞", 170, 118, sub);
  return ctx.Opaque("bgmm_bk", c, 312);
}

// One state (0 normal, 1 hover, 2 pressed or on) of a control at (x, top), w x h.
void ControlButton(Canvas& c, Font& font, const char* caption, float x, float top, float w, float h,
                   int state) {
  const float dy = state == 2 ? 1.5f : 0.0f;
  const Vec centre{x + w / 2, top + h / 2 + dy};
  const Box box{int(x), int(top), int(x + w), int(top + h)};
  const float hw = w / 2 - 8, hh = h / 2 - 8;
  if (state == 1) {
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, hw + 5, hh + 4, hh + 4); }, Hex(0xFFB8D8, 0.55f), 6);
  }
  const Rgba border = state == 1 ? Hex(0xE87AAE) : state == 2 ? Hex(0xFFD0E6) : Hex(0x8A7AC0);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, hw, hh, hh); }, border, 1.2f);
  const Rgba fill0 = state == 0 ? Hex(0x3A3470, 0.9f) : state == 1 ? Hex(0x5A4A9A, 0.95f) : Hex(0xE87AAE);
  const Rgba fill1 = state == 0 ? Hex(0x24204A, 0.9f) : state == 1 ? Hex(0x3A3070, 0.95f) : Hex(0xB85A8E);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, hw - 2.5f, hh - 2.5f, hh - 2.5f); },
      [&](Vec p) { return Mix(fill0, fill1, Clamp01((p.y - top - 8) / (h - 16))); }, 1.2f);
  TextStyle style{.size = h < 50 ? 20 : 22,
                  .fill = Hex(0xFFFFFF),
                  .outline = Hex(0x1A1640, state == 2 ? 0.4f : 0.7f),
                  .outline_width = 1.5f,
                  .letter_spacing = 2};
  DrawTextCentred(c, font, caption, centre.x, centre.y + 1, style);
}

Result<void> MusicControls(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(bl::kControlWidth, bl::kControlHeight);
  for (int e = bl::kContinuous; e <= bl::kBack; ++e) {
    const ButtonRecord& r = bl::kRecords[size_t(e)];
    const int32_t tops[] = {r.normal_y, r.hover_y, r.pressed_y};
    for (int state = 0; state < 3; ++state)
      ControlButton(c, **font, bl::kControlCaptions[size_t(e)], float(r.normal_x), float(tops[state]),
                    float(r.width), float(r.height), state);
  }
  return ctx.Alpha("bgmm_cp", c);
}

// One state of a track's title: 0 normal, 1 hover (a light bar), 2 pressed and playing (a pink
// bar with a note).
void TrackTitle(Canvas& c, Font& font, const char* title, float x, float top, float w, int state) {
  const float h = 48;
  const Box box{int(x), int(top), int(x + w), int(top + h)};
  const Vec centre{x + w / 2, top + h / 2};
  if (state > 0) {
    const Rgba bar = state == 1 ? Hex(0xFFFFFF, 0.18f) : Hex(0xE87AAE, 0.55f);
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 2, h / 2 - 5, 12); }, bar, 1.5f);
  }
  if (state == 2) Note(c, {x + 18, top + 32}, 7, Hex(0xFFFFFF));
  TextStyle style{.size = 26,
                  .fill = state == 0 ? Hex(0xE8E4FF) : Hex(0xFFFFFF),
                  .outline = state == 1 ? Hex(0xE87AAE, 0.8f) : Hex(0x1A1640, 0.6f),
                  .outline_width = 1.5f,
                  .letter_spacing = 1};
  TextLeft(c, font, title, x + 34, top, h, style);
}

Result<void> MusicTitles(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(bl::kTitleWidth, bl::kTitleHeight);
  for (int t = 0; t < bl::kTrackCount; ++t) {
    const ButtonRecord& r = bl::kRecords[size_t(bl::kFirstTrack + t)];
    const int32_t tops[] = {r.normal_y, r.hover_y, r.pressed_y};
    for (int state = 0; state < 3; ++state)
      TrackTitle(c, **font, bl::kTrackTitles[size_t(t)], float(r.normal_x), float(tops[state]),
                 float(r.width), state);
  }
  return ctx.Alpha("bgmm000", c);
}

// The ending list's background: a pale sky at dusk, the list's panel in the top left corner.
Result<void> EndingBackground(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(1280, 720);
  c.Paint([](float x, float y) {
    const float t = Clamp01(y / 720);
    const Stop stops[] = {{0, Hex(0xF6EEF8)}, {0.55f, Hex(0xF8DCE4)}, {1, Hex(0xE8C8D8)}};
    return Mix(Gradient(stops, t), Hex(0xFFF4E8), Clamp01((x - 700) / 900) * 0.5f);
  });
  // Petals drifting over the right half.
  for (int i = 0; i < 60; ++i) {
    const Vec p{560 + 720 * Hash01(i, 0, 411), 720 * Hash01(i, 1, 411)};
    const float r = 5 + 9 * Hash01(i, 2, 411);
    c.Ellipse(p, r, r * 0.6f, Hex(Hash01(i, 3, 411) < 0.5f ? 0xFFB8D0 : 0xFFFFFF, 0.55f), 1.5f);
  }
  c.Glow({980, 420}, 320, Hex(0xFFFFFF, 0.35f));
  // The panel under the heading and the five rows (the screen draws their lines and texts).
  const el::Row& h = el::kHeading;
  const el::Row& last = el::kRows.back();
  const float px = float(h.x - 20), py = float(h.y - 22);
  const float pw = float(last.x + last.width - h.x + 44), ph = float(last.y + last.height - h.y + 46);
  c.RoundRect(px + 4, py + 6, pw, ph, 14, Hex(0x8A6A8A, 0.18f), 8);
  c.RoundRect(px, py, pw, ph, 14, Hex(0xFFFCF6, 0.96f), 1.5f);
  for (const el::Row& r : el::kRows)
    c.RoundRect(float(r.x + 2), float(r.y + 1), float(r.width - 4), float(r.height - 2), 4, Hex(0xF4ECF4), 1);
  TextStyle title{.size = 64,
                  .fill = Hex(0x8A5A8A),
                  .outline = Hex(0xFFFFFF, 0.9f),
                  .outline_width = 4,
                  .letter_spacing = 10};
  DrawTextCentred(c, **font, "Endings", 960, 560, title);
  TextStyle sub{.size = 22, .fill = Hex(0x9A7A9A), .letter_spacing = 6};
  DrawTextCentred(c, **font, "― たどりついた物語 ―", 960, 625, sub);
  TextStyle hint{.size = 18, .fill = Hex(0xA08AA0)};
  DrawTextCentred(c, **font, "クリックで戻る", 250, 300, hint);
  return ctx.Opaque("endm_bk", c, 412);
}

}  // namespace

void AddRoomJobs(std::vector<Job>& jobs) {
  jobs.push_back({"bgmm_bk", MusicBackground});
  jobs.push_back({"bgmm_cp", MusicControls});
  jobs.push_back({"bgmm000", MusicTitles});
  jobs.push_back({"endm_bk", EndingBackground});
}

}  // namespace nem::gen
