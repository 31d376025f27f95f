// The gallery's and the recollection's pictures: the event pictures the gallery shows (cg_*),
// their thumbnail sheets (cgm000, cgm100, cgm101, hm000), the backgrounds, chip sheets and
// locked thumbnails of both screens, laid out by the table the runtime reads.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures.h"
#include "screens/gallery_layout.h"

namespace nem::gen {

namespace {

namespace gl = gallery_layout;
constexpr int kW = 1280, kH = 720;

// ---- the event pictures ----------------------------------------------------------------------

Canvas SkyPicture() {
  Canvas c(kW, kH);
  const std::array<Stop, 3> sky{{{0.0f, Hex(0x3468C0)}, {0.6f, Hex(0x8CC4EE)}, {1.0f, Hex(0xE8F4FA)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  c.Glow({300, 160}, 380, Hex(0xFFF6D8, 0.6f), 2.0f);
  c.Circle({300, 160}, 40, Hex(0xFFFBEA, 0.95f), 6);
  for (int i = 0; i < 7; ++i) {
    // Seven clouds at even steps from x = 140 to 1160; only the height varies, by a hash of the
    // index. Each is two soft ellipses, the smaller one up and to the right.
    const float x = 140.0f + 170.0f * float(i), y = 330.0f + 60.0f * Hash01(i, 0, 5);
    c.Ellipse({x, y}, 120, 38, Hex(0xFFFFFF, 0.85f), 18);
    c.Ellipse({x + 40, y - 24}, 70, 34, Hex(0xFFFFFF, 0.9f), 14);
  }
  // The value is negative below the wavy line, so the fill covers everything from there down to
  // the bottom edge. The hills, the river bank and the field are made the same way.
  c.Fill(
      c.Bounds(), [](Vec p) { return 620 + 14 * std::sin(p.x / 90) - p.y; }, Hex(0x4F9450));
  return c;
}

// The street at three times of the evening.
Canvas StreetPicture(int variant) {
  // variant indexes tops and must be 0, 1 or 2. As it rises, the houses darken and the share of
  // lit windows goes from 0.25 through 0.55 to 0.85.
  Canvas c(kW, kH);
  const uint32_t tops[] = {0xF0A060, 0xB060A0, 0x283070};
  const std::array<Stop, 2> sky{{{0.0f, Hex(tops[variant])}, {1.0f, Hex(0xFFD8A0)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  for (int i = 0; i < 12; ++i) {
    // The hashes leave variant out, so the same houses stand in all three pictures. The window
    // hash includes it, so different windows are lit each time.
    const float w = 80 + 60 * Hash01(i, 1, 9), h = 200 + 260 * Hash01(i, 2, 9);
    const float x = float(i) * 112.0f;
    c.RoundRect(x, kH - h, w, h, 4, Mix(Hex(0x302838), Hex(0x101018), float(variant) / 2), 1);
    // Windows sit in cells of 28 x 40. A house 100 wide and 300 high gets 3 columns and int(7.5) -
    // 1 = 6 rows; the row taken off leaves the wall dark near the ground.
    for (int wy = 0; wy < int(h / 40) - 1; ++wy)
      for (int wx = 0; wx < int(w / 28); ++wx)
        if (Hash01(i * 37 + wx, wy, 3 + variant) < 0.25f + 0.3f * float(variant))
          c.RoundRect(x + 8 + 28 * float(wx), kH - h + 16 + 40 * float(wy), 14, 20, 2, Hex(0xFFE890, 0.9f),
                      1);
  }
  return c;
}

// Fireworks over a night sky, twice the screen's height (the viewer pans over it).
Canvas FireworksPicture() {
  Canvas c(kW, 2 * kH);
  const std::array<Stop, 3> sky{{{0.0f, Hex(0x060818)}, {0.7f, Hex(0x141C44)}, {1.0f, Hex(0x30305A)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / (2 * kH)); });
  const uint32_t colours[] = {0xFF6080, 0x80E0FF, 0xFFE060, 0xA0FF90, 0xFF9040};
  for (int b = 0; b < 9; ++b) {
    // Centres fall between 160 and 1160 in both directions. The lowest ray therefore ends near y =
    // 1290, above the river bank, whose edge never rises past 1320.
    const Vec centre{160.0f + 1000.0f * Hash01(b, 0, 17), 160.0f + 1000.0f * Hash01(b, 1, 17)};
    const Rgba col = Hex(colours[b % 5]);
    c.Glow(centre, 170, WithAlpha(col, 0.35f), 2.0f);
    for (int r = 0; r < 28; ++r) {
      const float a = 2 * kPi * float(r) / 28.0f;
      const Vec tip{centre.x + 130 * std::cos(a), centre.y + 130 * std::sin(a)};
      c.Line(centre, tip, 3, WithAlpha(col, 0.8f), 1.5f);
      c.Circle(tip, 5, Hex(0xFFFFFF, 0.9f), 2);
    }
  }
  // The river bank at the bottom.
  c.Fill(
      c.Bounds(), [](Vec p) { return 1330 + 10 * std::sin(p.x / 70) - p.y; }, Hex(0x0A0A14));
  return c;
}

Canvas FieldPicture() {
  Canvas c(kW, kH);
  const std::array<Stop, 2> sky{{{0.0f, Hex(0x70A8E0)}, {1.0f, Hex(0xD8ECF0)}}};
  c.Paint([&](float, float y) { return Gradient(sky, y / kH); });
  // The noise is sampled three times as densely in y as in x, which stretches the patches of grass
  // sideways.
  c.Fill(
      c.Bounds(), [](Vec p) { return 380 + 30 * std::sin(p.x / 200) - p.y; },
      [](Vec p) { return Mix(Hex(0x6CB050), Hex(0x3C7C34), Fbm(p.x / 30, p.y / 10, 41, 4)); });
  for (int i = 0; i < 40; ++i)
    c.Circle({32.0f * float(i) + 10, 470 + 200 * Hash01(i, 3, 8)}, 7, Hex(i % 2 ? 0xFFF080 : 0xFFFFFF), 2);
  return c;
}

// The second list's cards: one colour each and the card's number.
Canvas CardPicture(Font& font, int n) {
  Canvas c(kW, kH);
  // The factor is added to all three channels of the packed colour at once. For n = 10 this gives
  // 0x9858B0 and 0x9058C8. No channel carries or borrows into its neighbour up to n = 17; beyond
  // that the hues would jump.
  const Rgba a = Hex(0x203060 + 0x0C0408 * uint32_t(n)), b = Hex(0xE0D0F0 - 0x080C04 * uint32_t(n));
  c.Paint([&](float x, float y) { return Mix(a, b, Clamp01((x + y) / (kW + kH))); });
  c.RoundRect(340, 160, 600, 400, 40, Hex(0xFFFFFF, 0.25f), 3);
  DrawTextCentred(c, font, "No." + std::to_string(n), 640, 360,
                  {.size = 140, .fill = Hex(0xFFFFFF), .outline = Hex(0x302040, 0.7f), .outline_width = 4});
  return c;
}

// A 1280 x 720 view, shrunk five times into one thumbnail place of a sheet (mean of 5 x 5).
void PutThumb(Canvas& sheet, const Canvas& picture, int slot) {
  // Slots run row by row, three to a row, so slot 4 is the middle one. The picture must be at
  // least five thumbnails wide and high, because the loops read that whole area; anything beyond
  // it is ignored.
  const int ox = (slot % 3) * gl::kThumbWidth, oy = (slot / 3) * gl::kThumbHeight;
  for (int y = 0; y < gl::kThumbHeight; ++y)
    for (int x = 0; x < gl::kThumbWidth; ++x) {
      Rgba sum;
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
          const Rgba& p = picture.At(x * 5 + i, y * 5 + j);
          sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
      // Only the colours are averaged; alpha is set to 1.
      sheet.At(ox + x, oy + y) = {sum.r / 25, sum.g / 25, sum.b / 25, 1};
    }
}

// The empty places of a sheet.
Canvas EmptySheet() {
  return Canvas(gl::kSheetWidth, gl::kSheetHeight, Hex(0x202030));
}

Result<void> EventPictures(const Context& ctx) {
  // The pictures are kept until the end because the thumbnails below are made from these same
  // canvases.
  const Canvas sky = SkyPicture(), field = FieldPicture(), fireworks = FireworksPicture();
  const Canvas streets[] = {StreetPicture(0), StreetPicture(1), StreetPicture(2)};
  // The list is built before the loop starts, so all six pictures are attempted even if one fails;
  // the first error in list order is then returned.
  for (auto r : {ctx.Opaque("cg_sky", sky, 301), ctx.Opaque("cg_field", field, 302),
                 ctx.Opaque("cg_fireworks", fireworks, 303), ctx.Opaque("cg_street1", streets[0], 304),
                 ctx.Opaque("cg_street2", streets[1], 305), ctx.Opaque("cg_street3", streets[2], 306)})
    if (!r) return r;
  // The first list: the sky, the street, the fireworks (their top), the field.
  Canvas story = EmptySheet();
  PutThumb(story, sky, 0);
  PutThumb(story, streets[0], 1);
  PutThumb(story, fireworks.Crop(0, 0, kW, kH), 2);
  PutThumb(story, field, 3);
  if (auto r = ctx.Opaque("cgm000", story, 307); !r) return r;
  // The recollection's scenes: the sky and the fireworks.
  Canvas scenes = EmptySheet();
  PutThumb(scenes, sky, 0);
  // Taken from y = 360 to 1080, the middle of the tall picture, so this thumbnail differs from the
  // one in the first list.
  PutThumb(scenes, fireworks.Crop(0, kH / 2, kW, kH), 1);
  return ctx.Opaque("hm000", scenes, 308);
}

Result<void> Cards(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  // Ten cards at nine places to a sheet need two sheets; the second holds just card 10, in slot 0.
  Canvas pages[] = {EmptySheet(), EmptySheet()};
  for (int n = 1; n <= 10; ++n) {
    const Canvas card = CardPicture(**font, n);
    char name[16];
    std::snprintf(name, sizeof name, "cg_card%02d", n);
    // The numbers 311 to 320 belong to the cards, and the two sheets go on with 321 and 322.
    if (auto r = ctx.Opaque(name, card, 310 + uint32_t(n)); !r) return r;
    PutThumb(pages[(n - 1) / 9], card, (n - 1) % 9);
  }
  if (auto r = ctx.Opaque("cgm100", pages[0], 321); !r) return r;
  return ctx.Opaque("cgm101", pages[1], 322);
}

// ---- the screens' own pictures ------------------------------------------------------------------

Result<void> Background(const Context& ctx, const char* name, const char* title, uint32_t top,
                        uint32_t seed) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(kW, kH);
  const std::array<Stop, 2> ground{{{0.0f, Hex(top)}, {1.0f, Hex(0x181428)}}};
  c.Paint([&](float x, float y) {
    return Mix(Gradient(ground, y / kH), Hex(0xFFFFFF), 0.04f * Fbm(x / 60, y / 60, seed, 3));
  });
  // The frames of the nine thumbnail places.
  for (int s = 0; s < gl::kThumbs; ++s) {
    // The frames come from the same records as the thumbnail buttons, grown by 6 pixels on every
    // side, so a rim shows round each thumbnail.
    const ButtonRecord& r = gl::kRecords[size_t(gl::kFirstThumb + s)];
    c.RoundRect(float(r.x - 6), float(r.y - 6), float(r.width + 12), float(r.height + 12), 8,
                Hex(0xFFFFFF, 0.18f), 2);
  }
  DrawTextCentred(c, **font, title, 400, 64,
                  {.size = 44, .fill = Hex(0xFFFFFF), .outline = Hex(0x402060, 0.8f), .outline_width = 3});
  // The seed also drives the noise above, so each background has its own grain.
  return ctx.Opaque(name, c, seed);
}

// One button picture centred in the box, in one of its three states.
void ChipButton(Canvas& c, Font& font, const std::string& caption, int x, int y, int w, int h, int state,
                int size) {
  const Rgba fill = state == 0   ? Hex(0xF4F0FF, 0.92f)
                    : state == 1 ? Hex(0xFFE0F0, 0.97f)
                                 : Hex(0x9A88D8, 0.97f);
  const Rgba edge = state == 1 ? Hex(0xE87AAE) : Hex(0x8A7AC0);
  // The border is a larger shape under the fill: insets of 3 and 5 leave 2 pixels of edge colour.
  // The inner radius is 2 smaller as well, which keeps the rim even round the corners.
  c.RoundRect(float(x + 3), float(y + 3), float(w - 6), float(h - 6), float(std::min(w, h)) / 4, edge, 1.2f);
  c.RoundRect(float(x + 5), float(y + 5), float(w - 10), float(h - 10), float(std::min(w, h)) / 4 - 2, fill,
              1.2f);
  DrawTextCentred(c, font, caption, float(x) + float(w) / 2, float(y) + float(h) / 2 + 1,
                  {.size = size, .fill = state == 2 ? Hex(0xFFFFFF) : Hex(0x4A3A7A)});
}

Result<void> Chips(const Context& ctx, const char* name, std::array<const char*, 3> tabs) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(gl::kChipWidth, gl::kChipHeight);
  // Each button's three states are stacked downwards from its normal position: tabs in steps of
  // 128, page buttons and the back button in steps of 48. A tab's pressed picture thus lies 256
  // below its normal one. The steps are written here, so a change to the layout's state rows must
  // be repeated.
  for (int state = 0; state < 3; ++state) {
    for (int t = 0; t < 3; ++t) {
      const ButtonRecord& r = gl::kRecords[size_t(gl::kFirstTab + t)];
      ChipButton(c, **font, tabs[size_t(t)], r.normal_x, r.normal_y + 128 * state, r.width, r.height, state,
                 30);
    }
    for (int p = 0; p < gl::kPageButtons; ++p) {
      const ButtonRecord& r = gl::kRecords[size_t(gl::kFirstPageButton + p)];
      ChipButton(c, **font, std::to_string(p + 1), r.normal_x, r.normal_y + 48 * state, r.width, r.height,
                 state, 22);
    }
    const ButtonRecord& back = gl::kRecords[gl::kBack];
    ChipButton(c, **font, "もどる", back.normal_x, back.normal_y + 48 * state, back.width, back.height, state,
               24);
  }
  return ctx.Alpha(name, c);
}

Result<void> Locked(const Context& ctx, const char* name) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(gl::kThumbWidth, gl::kThumbHeight, Hex(0x2A2440));
  // x + y reaches 400 at the far corner of a 256 x 144 thumbnail, so the blend just spans it. The
  // mark's centre, 128 and 72, is also a fixed number for that size.
  c.Paint([](float x, float y) { return Mix(Hex(0x3A3458), Hex(0x1C1830), Clamp01((x + y) / 400)); });
  DrawTextCentred(c, **font, "？", 128, 72, {.size = 64, .fill = Hex(0xB8B0D8)});
  return ctx.Alpha(name, c);
}

}  // namespace

// Background, Chips and Locked need more than the context, so small lambdas fix their other
// arguments and give each picture a job of its own.
void AddGalleryJobs(std::vector<Job>& jobs) {
  jobs.push_back({"gallery_events", EventPictures});
  jobs.push_back({"gallery_cards", Cards});
  jobs.push_back({"cgm_bk0", [](const Context& ctx) {
                    return Background(ctx, "cgm_bk0", "ギャラリー", 0x4A3A78, 331);
                  }});
  jobs.push_back({"cgm_bk1", [](const Context& ctx) {
                    return Background(ctx, "cgm_bk1", "ギャラリー", 0x2A5A70, 332);
                  }});
  jobs.push_back(
      {"hm_bk0", [](const Context& ctx) { return Background(ctx, "hm_bk0", "回想", 0x6A3A58, 333); }});
  jobs.push_back({"cgm_cp", [](const Context& ctx) { return Chips(ctx, "cgm_cp", {"本編", "カード", ""}); }});
  jobs.push_back({"hm_cp", [](const Context& ctx) { return Chips(ctx, "hm_cp", {"回想", "", ""}); }});
  jobs.push_back({"cgm_no", [](const Context& ctx) { return Locked(ctx, "cgm_no"); }});
  jobs.push_back({"hm_no", [](const Context& ctx) { return Locked(ctx, "hm_no"); }});
}

}  // namespace nem::gen
