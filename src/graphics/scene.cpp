// The sprite table and the operations of the sprite commands.
#include "graphics/scene.h"

#include <algorithm>
#include <cstring>

#include "core/persist.h"
#include "core/text.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/image_record.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "graphics/sprite.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace {

bool IsAnimatedKind(int kind) {
  return kind == 1 || kind == 2 || kind == 3;
}

// Tables larger than this are cut to it: a script typo must not exhaust memory.
constexpr int kMaxSprites = 4096;

// Sizes a configure-size command may ask for: what the picture decoders would ever build.
bool SaneSize(int32_t w, int32_t h) {
  // Signs are tested first, as a negative side would turn into a huge unsigned one. Two sides of
  // at most 2^31 - 1 times 4 still fit in 64 bits.
  return w >= 0 && h >= 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 <= kMaxDecodedBytes;
}

}  // namespace

Scene::Scene(Graphics& g) : screen_effects_off(g.persist.no_fade), g_(g) {}
Scene::~Scene() = default;

// Null for a number outside the table, which the sprite operations take as nothing to do. That
// includes -1, so those that read -1 as "all" test for it first.
ImageRecord* Scene::Sprite(int number) {
  if (number < 0 || number >= SpriteCount()) return nullptr;
  return sprites_[number].get();
}

const ImageRecord* Scene::Sprite(int number) const {
  if (number < 0 || number >= SpriteCount()) return nullptr;
  return sprites_[number].get();
}

// A count of zero or less keeps the old table. Otherwise every slot gets a record, which lets the
// loops below skip null checks, and pointers into the old table become invalid.
void Scene::CreateTable(int count) {
  composed_ = false;
  if (count <= 0) return;
  count = std::min(count, kMaxSprites);
  std::vector<std::unique_ptr<ImageRecord>> table;
  table.reserve(count);
  for (int i = 0; i < count; ++i) table.push_back(std::make_unique<ImageRecord>());
  sprites_ = std::move(table);
}

// An empty name is what hides a sprite; its pixels, layer, blend and anchor stay.
void Scene::ResetSprites() {
  composed_ = false;
  for (auto& sprite : sprites_) {
    sprite->name.clear();
    sprite->x = 0;
    sprite->y = 0;
    sprite->strip = 0;
  }
}

void Scene::ResetButtonsAndGauges() {
  g_.buttons.Reset();
}

void Scene::HoverUpdate() {
  g_.buttons.HoverUpdate();
}

// Number -1 means sprites 1 and up, leaving out the background in sprite 0. An unknown item
// changes nothing but still returns true; only a bad number gives false.
bool Scene::Configure(int number, int item, int32_t v1, int32_t v2) {
  composed_ = false;
  const bool all = number == -1;
  if (!all && !Sprite(number)) return false;
  const int first = all ? 1 : number;
  const int last = all ? SpriteCount() - 1 : number;
  for (int i = first; i <= last; ++i) {
    ImageRecord& s = *sprites_[i];
    switch (item) {
      case 1:
        // A refused size leaves the record's buffers alone. An accepted one replaces them with
        // zeros but does not touch the name, kind, width or height.
        if (!SaneSize(v1, v2)) break;
        s.palette.assign(kPaletteBytes, 0);
        s.pixels.assign(static_cast<size_t>(v1) * v2, 0);
        s.alpha.assign(static_cast<size_t>(v1) * v2, 0);
        break;
      case 2:
        s.x = static_cast<int16_t>(v1);
        s.y = static_cast<int16_t>(v2);
        break;
      case 4:
        // For a single sprite a layer outside 1 to 3 becomes 0, while -1 stores the value as
        // given: 7 gives 0 for sprite 5 alone, but 7 for all. Blend below works the same way with
        // 1 to 5.
        s.layer = static_cast<int8_t>(all || (v1 >= 1 && v1 <= 3) ? v1 : 0);
        break;
      case 5:
        s.blend = static_cast<int8_t>(all || (v1 >= 1 && v1 <= 5) ? v1 : 0);
        break;
      case 6:
        s.anchor = static_cast<int8_t>(v1 == 1 || v1 == 2 ? v1 : 0);
        break;
      default:
        break;
    }
  }
  return true;
}

bool Scene::IsAnimated(const ImageRecord& record) const {
  return record.HasPicture() && IsAnimatedKind(record.kind);
}

// Unlike IsAnimated, this leaves out part animations (kind 2).
bool Scene::AnyAnimatedKind13() const {
  for (const auto& s : sprites_)
    if (!s->name.empty() && (s->kind == 1 || s->kind == 3)) return true;
  return false;
}

void Scene::CopyBackToWindow() {
  BlitCopy(g_.screens.back().buffer(), g_.screens.window().buffer(), 0, 0, 1280, 720, 0, 0);
}

// A sprite on layer 3 is only emptied, never loaded. Otherwise the picture is loaded before it is
// placed, since the anchor needs the new width.
void Scene::ShowCharacter(int number, int32_t x_code, std::string_view name, int32_t y, int32_t frame,
                          int32_t strip) {
  composed_ = false;
  ImageRecord* s = Sprite(number);
  if (!s) return;
  if (s->layer == 3) {
    s->name.clear();
    return;
  }
  if (x_code == xcode::kNon && s->name.empty())
    g_.messages.Warning(Sjis("表示されていないスプライトに【NON】コマンドを指定しています。"));
  if (IsAnimated(*s)) CopyBackToWindow();
  // The result is not looked at: after a failed load the old picture stays and still takes the new
  // position, frame and strip.
  g_.images.LoadImageByName(*s, name, 1, g_.resources.archive(kArcGrp), 1, 1);
  if (x_code != xcode::kNon) {
    int64_t x = x_code;  // wide: the anchor's shift of an extreme x must not overflow
    if (x_code == xcode::kLeft)
      x = 320;
    else if (x_code == xcode::kCenter)
      x = 640;
    else if (x_code == xcode::kRight)
      x = 959;
    // Anchor 1 puts the picture's middle at x, anchor 2 its right edge. A picture 400 wide at the
    // centre code starts at 640 - 200 = 440 or 640 - 400 = 240.
    if (s->anchor == 1)
      x -= s->width / 2;
    else if (s->anchor == 2)
      x -= s->width;
    s->x = static_cast<int16_t>(x);
  }
  s->y = static_cast<int16_t>(y);
  s->frame = static_cast<int8_t>(frame);
  s->strip = static_cast<int8_t>(strip);
}

void Scene::HideCharacter(int number) {
  composed_ = false;
  if (number != -1 && !Sprite(number)) return;
  // Has to come before the names are cleared, because a record without a name no longer counts as
  // animated.
  if (AnyAnimatedKind13()) CopyBackToWindow();
  if (number != -1) {
    sprites_[number]->name.clear();
    return;
  }
  // Hiding all reaches only layer 0; sprites on other layers and the background stay.
  for (int i = 1; i < SpriteCount(); ++i)
    if (sprites_[i]->layer == 0) sprites_[i]->name.clear();
}

void Scene::ShowBackground(std::string_view name, int32_t x, int32_t y, bool event_picture) {
  composed_ = false;
  ImageRecord* s = Sprite(0);
  if (!s) return;
  if (IsAnimated(*s)) CopyBackToWindow();
  g_.images.LoadImageByName(*s, name, 0, g_.resources.archive(kArcGrp), 1, 1);
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
  fill_colour = 0;
  // An event picture is remembered as a global variable of its own name with the value 1, created
  // if needed, and the global file is saved at once.
  if (event_picture) {
    VarTable& globals = g_.script.globals;
    VarRecord* seen = globals.Find(name);
    if (!seen) seen = &globals.Add('%', name);
    seen->type = '%';
    seen->i = 1;
    g_.persist.SaveGlobalFile();
  }
}

void Scene::HideBackground() {
  composed_ = false;
  ImageRecord* s = Sprite(0);
  if (!s) return;
  if (AnyAnimatedKind13()) CopyBackToWindow();
  s->name.clear();
}

// Changes the pattern without a visible jump: the running one plays on until it shows the frame
// the new one starts with. Asking for the current pattern returns early, so its animation is not
// restarted.
void Scene::SelectPattern(int number, int32_t pattern) {
  ImageRecord* s = Sprite(number);
  if (!s) return;
  // With 3 groups a request for 5 selects 2; without groups only 0 is possible.
  const int32_t last = s->group_count > 0 ? s->group_count - 1 : 0;
  const uint16_t next = static_cast<uint16_t>(std::clamp(pattern, 0, last));
  if (next == s->pattern) return;
  const int mode = g_.flags.text_mode;
  // Only the frame animations (kinds 1 and 3) play patterns; a part animation has no frame to
  // wait for.
  if (mode != 4 && mode != 8 && s->HasPicture() && (s->kind == 1 || s->kind == 3)) {
    const AnimRecord target = FindAnimRecord(*s, next);
    const int first = target.count() > 0 ? target.entry(0) : 0;
    platform::Clock& clock = g_.platform.clock();
    uint32_t last_step = clock.TimeGetTime();
    int steps = 0;
    // At most 150 steps of at least 64 ms, about 10 seconds, in case the frame never comes up. A
    // stopped message loop or the player ends the wait sooner, and the pattern is switched all the
    // same.
    while (steps < 150 && CurrentPatternFrame(*s) != first) {
      if (!g_.loop.PumpMessage()) break;
      if (g_.loop.PlayerInterrupts()) break;
      const uint32_t now = clock.TimeGetTime();
      // The unsigned difference stays right when the millisecond clock wraps to 0.
      if (now - last_step > 63) {
        last_step = now;
        ++steps;
        // The update moves the animation on when it draws the sprite; while it does not (the
        // picture waits for its transition, the screen is faded out, a system sprite without
        // its window) the step is taken here, so the wait still reaches its frame.
        const uint16_t before = s->position;
        ScreenUpdate();
        if (s->position == before) AdvancePattern(*s);
        g_.screens.Present(platform::Rect{0, 0, 1280, 720});
      }
    }
  }
  s->pattern = next;
  // An index kept from the old pattern could lie beyond the new one's entries.
  s->position = 0;
}

// Words 0 to 7 hold the name, 8 to 15 the numbers. A sprite without a picture leaves words 0 to 11
// zero, which reads back as an empty name. ReadSpriteSaveBlock must keep the same layout.
SpriteSaveBlock WriteSpriteSaveBlock(const ImageRecord& s) {
  SpriteSaveBlock block{};
  const bool has = !s.name.empty();
  if (has) {
    char name[32] = {};
    // At most 31 bytes, so the zero at the end survives.
    std::memcpy(name, s.name.data(), std::min<size_t>(s.name.size(), 31));
    std::memcpy(block.data(), name, 32);
    // Widened with its sign first: -5 is stored as 0xFFFFFFFB and reads back as -5.
    block[8] = static_cast<uint32_t>(static_cast<int32_t>(s.x));
    block[9] = static_cast<uint32_t>(static_cast<int32_t>(s.y));
    block[10] = static_cast<uint32_t>(static_cast<int32_t>(s.strip));
    block[11] = static_cast<uint32_t>(static_cast<int32_t>(s.frame));
  }
  block[12] = static_cast<uint32_t>(static_cast<int32_t>(s.layer));
  block[13] = static_cast<uint32_t>(static_cast<int32_t>(s.blend));
  block[14] = static_cast<uint32_t>(static_cast<int32_t>(s.anchor));
  block[15] = s.pattern;
  return block;
}

SpriteSaveFields ReadSpriteSaveBlock(const SpriteSaveBlock& block) {
  SpriteSaveFields f;
  // One byte more than the block's name, so it ends in a zero even if all 32 are used.
  char name[33] = {};
  std::memcpy(name, block.data(), 32);
  f.name = name;
  f.x = static_cast<int32_t>(block[8]);
  f.y = static_cast<int32_t>(block[9]);
  f.strip = static_cast<int32_t>(block[10]);
  f.frame = static_cast<int32_t>(block[11]);
  f.layer = static_cast<int32_t>(block[12]);
  f.blend = static_cast<int32_t>(block[13]);
  f.anchor = static_cast<int32_t>(block[14]);
  f.pattern = block[15];
  return f;
}

void Scene::RestoreSprite(int number, const SpriteSaveFields& f) {
  composed_ = false;
  ImageRecord* s = Sprite(number);
  if (!s) return;
  // Cleared before loading, so a picture that fails to load leaves the sprite empty instead of
  // showing the previous one.
  s->name.clear();
  if (!f.name.empty())
    g_.images.LoadImageByName(*s, f.name, number == 0 ? 0 : 1, g_.resources.archive(kArcGrp), 1, 1);
  s->x = static_cast<int16_t>(f.x);
  s->y = static_cast<int16_t>(f.y);
  s->strip = static_cast<int8_t>(f.strip);
  s->frame = static_cast<int8_t>(f.frame);
  s->layer = static_cast<int8_t>(f.layer);
  s->blend = static_cast<int8_t>(f.blend);
  s->anchor = static_cast<int8_t>(f.anchor);
  // The limit comes from the picture just loaded, so the saved pattern can only be applied after
  // the load.
  const uint32_t last = s->group_count > 0 ? s->group_count - 1u : 0u;
  s->pattern = static_cast<uint16_t>(std::min(f.pattern, last));
  s->position = 0;
}

}  // namespace nem
