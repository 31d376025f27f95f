// The status screen's pictures, laid out by the table the runtime reads: the two backgrounds
// (sti_bk00 before the game was finished, sti_bk01 after it, with the fifth gauge's frame), the
// chip sheet with every gauge level and the back button (sti_cp), the mask of the fourth gauge's
// cross-fade (k_dwn00: it fills from the bottom up) and the glow over a heroine whose level
// changes (eff101a: a burst of light, frame 0 left empty as the base the frames are added over),
// and the message windows' button that opens the screen (wbtn_stigma).

#include <cstdio>

#include "pictures.h"
#include "screens/stigma_layout.h"

namespace nem::gen {

namespace {

namespace sl = stigma_layout;

constexpr uint32_t kHeroineColour[] = {0xFF7AB0, 0x7AB8FF, 0x8AE0A0};
constexpr const char* kNames[] = {"イルカ", "ヴェラ", "オリエル", "ペラ", "ドリン"};

Result<void> Background(const Context& ctx, int number) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const Stop sky[] = {{0.0f, Hex(0x141A3C)}, {0.6f, Hex(0x2A2250)}, {1.0f, Hex(0x40285A)}};
  const Stop after[] = {{0.0f, Hex(0x2A1438)}, {0.6f, Hex(0x4A2448)}, {1.0f, Hex(0x6A3040)}};
  Canvas c(1280, 720);
  c.Paint([&](float x, float y) {
    Rgba base = Gradient(number == 0 ? sky : after, y / 720);
    return Mix(base, Hex(0xFFFFFF), 0.04f * Fbm(x / 90, y / 90, 31 + number, 4));
  });
  for (int i = 0; i < 60; ++i) {
    const float x = Hash01(i, 1, 7) * 1280, y = Hash01(i, 2, 7) * 250;
    c.Circle({x, y}, 0.8f + 1.2f * Hash01(i, 3, 7), Hex(0xFFFFFF, 0.4f + 0.5f * Hash01(i, 4, 7)));
  }
  TextStyle title{.size = 40,
                  .fill = Hex(0xFFFFFF),
                  .outline = Hex(0x301848, 0.8f),
                  .outline_width = 2,
                  .letter_spacing = 8};
  DrawTextCentred(c, **font, "ステータス", 640, 80, title);
  // A panel under every gauge shown, and the character's name below it.
  const int shown = number == 0 ? 4 : 5;
  TextStyle name{.size = 20, .fill = Hex(0xF0E8FF), .outline = Hex(0x201030, 0.7f), .outline_width = 1.5f};
  for (int i = 0; i < shown; ++i) {
    const sl::Gauge& g = sl::kGauges[static_cast<size_t>(i)];
    const float cx = float(g.x) + float(g.width) / 2, cy = float(g.y) + float(g.height) / 2;
    c.Fill(
        Around({cx, cy}, float(g.width) / 2 + 16, float(g.height) / 2 + 16),
        [&](Vec p) {
          return SdRoundBox(p, {cx, cy}, float(g.width) / 2 + 8, float(g.height) / 2 + 8, 10);
        },
        Hex(0x000000, 0.3f), 4);
    DrawTextCentred(c, **font, kNames[i], cx, float(g.y + g.height) + 24, name);
  }
  if (number == 0) {
    const sl::Gauge& g = sl::kGauges[sl::kFifth];
    TextStyle hidden{.size = 28, .fill = Hex(0xFFFFFF, 0.25f), .letter_spacing = 6};
    DrawTextCentred(c, **font, "？？？", float(g.x) + float(g.width) / 2, float(g.y) + float(g.height) / 2,
                    hidden);
  }
  char file[32];
  std::snprintf(file, sizeof file, "sti_bk%02d", number);
  return ctx.Opaque(file, c, 11 + number);
}

// A heroine's crystal: 32 pixels wide in the middle of its 64 x 56 cell (so that the sheet's
// overlapping cells of the third heroine show no neighbour), filled from the bottom by level / 5.
void Crystal(Canvas& c, int cell_x, int cell_y, int level, uint32_t colour) {
  const float cx = float(cell_x) + 32, top = float(cell_y) + 3, bottom = float(cell_y) + 53;
  const Vec pts[] = {
      {cx, top}, {cx + 14, top + 14}, {cx + 10, bottom}, {cx - 10, bottom}, {cx - 14, top + 14}};
  Box box{cell_x + 16, cell_y, cell_x + 48, cell_y + 56};
  c.Polygon(pts, Hex(0xFFFFFF, 0.85f), 1.0f);
  const Vec inner[] = {
      {cx, top + 3}, {cx + 11, top + 15}, {cx + 8, bottom - 2}, {cx - 8, bottom - 2}, {cx - 11, top + 15}};
  const float fill_top = bottom - 2 - (bottom - top - 5) * float(level) / 5.0f;
  c.Fill(
      box, [&](Vec p) { return SdPolygon(p, inner); },
      [&](Vec p) {
        if (p.y < fill_top) return Hex(0x1C1838, 0.9f);
        return Mix(Hex(colour), Hex(0xFFFFFF), 0.35f * Clamp01((p.y - fill_top) / 40));
      });
}

// The fourth gauge, 80 x 176: thirteen segments stacked bottom up, `level` of them lit.
void Column(Canvas& c, int cell_x, int cell_y, int level) {
  const float x = float(cell_x) + 22, w = 36;
  c.RoundRect(x - 4, float(cell_y) + 2, w + 8, 172, 8, Hex(0xFFFFFF, 0.8f));
  c.RoundRect(x - 2, float(cell_y) + 4, w + 4, 168, 7, Hex(0x1C1838, 0.95f));
  for (int i = 0; i < 13; ++i) {
    const float y = float(cell_y) + 172 - 13.0f * float(i + 1);
    const Rgba lit = Mix(Hex(0xFFD070), Hex(0xFF6AA0), float(i) / 12);
    c.RoundRect(x + 2, y + 1.5f, w - 4, 10, 3, i < level ? lit : Hex(0x3A3458, 0.9f));
  }
}

// The fifth gauge, 208 x 112: seven stars in a frame, `level` of them lit.
void Stars(Canvas& c, int cell_x, int cell_y, int level) {
  c.RoundRect(float(cell_x) + 2, float(cell_y) + 2, 204, 108, 12, Hex(0xFFFFFF, 0.8f));
  c.RoundRect(float(cell_x) + 4, float(cell_y) + 4, 200, 104, 10, Hex(0x1C1838, 0.95f));
  for (int i = 0; i < 7; ++i) {
    const float cx = float(cell_x) + 24 + 26.7f * float(i), cy = float(cell_y) + (i % 2 ? 68 : 44);
    Vec pts[10];
    for (int k = 0; k < 10; ++k) {
      const float a = -kPi / 2 + float(k) * kPi / 5, r = k % 2 ? 5.5f : 13.0f;
      pts[k] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    c.Polygon(pts, i < level ? Hex(0xFFE080) : Hex(0x4A4468, 0.9f), 1.0f);
  }
}

Result<void> ChipSheet(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(sl::kSheetWidth, sl::kSheetHeight);
  for (int character = 0; character < sl::kCharacters; ++character) {
    const sl::Gauge& g = sl::kGauges[static_cast<size_t>(character)];
    for (int v = 0; v < g.levels; ++v) {
      const ButtonRecord& r = sl::kRecords[static_cast<size_t>(g.first_element + v)];
      if (character < 3) {
        Crystal(c, r.normal_x, r.normal_y, v, kHeroineColour[character]);
      } else if (character == sl::kFourth) {
        Column(c, r.normal_x, r.normal_y, v);
      } else {
        Stars(c, r.normal_x, r.normal_y, v);
      }
    }
  }
  // The back button: normal, under the pointer, pressed.
  const ButtonRecord& b = sl::kRecords[sl::kBackButton];
  const int rows[] = {b.normal_y, b.hover_y, b.pressed_y};
  for (int state = 0; state < 3; ++state) {
    const float top = float(rows[state]);
    const Vec centre{float(b.normal_x) + float(b.width) / 2, top + float(b.height) / 2};
    Box box{b.normal_x, int(top), b.normal_x + b.width, int(top) + b.height};
    c.Fill(
        box,
        [&](Vec p) { return SdRoundBox(p, centre, float(b.width) / 2 - 2, float(b.height) / 2 - 2, 13); },
        state == 0 ? Hex(0xC8D0F0) : Hex(0xE87AAE));
    c.Fill(
        box,
        [&](Vec p) {
          return SdRoundBox(p, centre, float(b.width) / 2 - 3.5f, float(b.height) / 2 - 3.5f, 11.5f);
        },
        state == 0   ? Hex(0x2A2E60)
        : state == 1 ? Hex(0x4A4C98)
                     : Hex(0xE87AAE));
    TextStyle style{.size = 18, .fill = Hex(0xFFFFFF), .outline = Hex(0x10142E, 0.6f), .outline_width = 1};
    DrawTextCentred(c, **font, "もどる", centre.x, centre.y + 1, style);
  }
  return ctx.Alpha("sti_cp", c);
}

// The mask: within each band of the fourth gauge's height the value grows from the gauge's bottom
// row upwards, so the new column rises from below.
Result<void> StatusMask(const Context& ctx) {
  const sl::Gauge& g = sl::kGauges[sl::kFourth];
  const int bottom = g.y + g.height - 1;
  Canvas c(sl::kMaskWidth, sl::kMaskHeight);
  for (int y = 0; y < sl::kMaskHeight; ++y)
    for (int x = 0; x < sl::kMaskWidth; ++x) {
      const int up = ((bottom - y) % g.height + g.height) % g.height;
      const float v = float(up * 255 / (g.height - 1)) / 255.0f;
      c.At(x, y) = {v, v, v, 1};
    }
  return ctx.Grey("k_dwn00", c);
}

// Eleven frames of a burst after the empty frame 0: a ring of light grows and fades around the
// gauge. Animation record 0 has 41 entries; the screen reads every second one (positions 0, 2,
// ... 40), so the effect lasts 21 steps and draws the new level at position 20.
Result<void> Effect(const Context& ctx) {
  constexpr int kFrames = 11;
  FrameSet set;
  set.kind = 3;
  const float w = float(sl::kEffectWidth), h = float(sl::kEffectHeight);
  const Vec m{w / 2, h / 2};
  for (int f = 0; f <= kFrames; ++f) {
    Canvas c(sl::kEffectWidth, sl::kEffectHeight);
    if (f > 0) {
      const float t = float(f) / kFrames;
      const float strength = std::sin(t * kPi);
      c.Glow(m, 40 + 60 * t, Hex(0xFFF4D8, 0.9f * strength));
      const float r = 30 + 130 * t;
      c.Fill(
          Around(m, r + 12, r + 12),
          [&](Vec p) { return std::abs(SdCircle(p, m, r)) - 3.0f - 5.0f * (1 - t); },
          Hex(0xFFE0F0, 0.85f * strength), 6);
      for (int k = 0; k < 8; ++k) {
        const float a = float(k) * kPi / 4 + t;
        const Vec s{m.x + r * 0.8f * std::cos(a), m.y + r * 0.8f * std::sin(a)};
        c.Glow(s, 10, Hex(0xFFFFFF, strength));
      }
    }
    const std::string name = "eff101a." + std::to_string(f);
    if (auto r = ctx.Alpha(name, c); !r) return r;
    set.frames.push_back(name + ".png");
  }
  AnimRecord burst;
  for (int p = 0; p < 41; ++p) burst.entries.push_back(1 + (p / 2) * (kFrames - 1) / 20);
  set.anims = {burst};
  return WriteDescription(ctx.dir / "eff101a.json", set);
}

// The message windows' button that opens the screen, 100 x 96: normal, under the pointer and
// pressed, drawn like the windows' other buttons.
Result<void> WindowButton(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  return ctx.Alpha("wbtn_stigma", WindowButtonPicture(**font, "ステータス"));
}

}  // namespace

void AddStatusJobs(std::vector<Job>& jobs) {
  jobs.push_back({"sti_bk00", [](const Context& ctx) { return Background(ctx, 0); }});
  jobs.push_back({"sti_bk01", [](const Context& ctx) { return Background(ctx, 1); }});
  jobs.push_back({"sti_cp", ChipSheet});
  jobs.push_back({"k_dwn00", StatusMask});
  jobs.push_back({"eff101a", Effect});
  jobs.push_back({"wbtn_stigma", WindowButton});
}

}  // namespace nem::gen
