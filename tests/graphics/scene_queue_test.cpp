// The effect queue's slot operations and the sprite save block.
#include <gtest/gtest.h>

#include "graphics/effect_queue.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"

namespace nem {
namespace {

TEST(EffectQueue, StartQueuePopClear) {
  EffectQueue q;
  q.Queue(76, 1, 2, 3, 4, 5);  // above 67: waits behind slot 0, which stays empty
  EXPECT_EQ(q.CurrentEffect(), 0);
  EXPECT_EQ(q.Slot(1).effect, 76);
  q.Queue(75, 0, 0, 0, 0, 0);
  EXPECT_EQ(q.Slot(2).effect, 75);
  q.Queue(40, 9, 0, 0, 0, 0);  // others replace slot 0
  EXPECT_EQ(q.CurrentEffect(), 40);
  EXPECT_EQ(q.Current().target, 9);
  q.Pop();
  EXPECT_EQ(q.CurrentEffect(), 76);
  EXPECT_EQ(q.Current().d, 5);
  EXPECT_EQ(q.Slot(1).effect, 75);
  EXPECT_EQ(q.Slot(7).effect, 0);
  for (int i = 0; i < 10; ++i) q.Queue(80, i, 0, 0, 0, 0);  // a full queue drops the rest
  EXPECT_EQ(q.Slot(7).effect, 80);
  EXPECT_EQ(q.Slot(7).target, 5);
  q.Start(5, 1, 2, 3, 1280, 0, 77, 8, 9);
  EXPECT_EQ(q.CurrentEffect(), 5);
  EXPECT_EQ(q.Current().start, 77);
  EXPECT_EQ(q.Current().f, 9);
  for (int i = 1; i < EffectQueue::kSlots; ++i) EXPECT_EQ(q.Slot(i).effect, 0);
  q.Clear();
  EXPECT_EQ(q.CurrentEffect(), 0);
}

TEST(SpriteSaveBlock, LayoutAndRoundTrip) {
  ImageRecord s;
  s.name = "chara01";
  s.x = -20;
  s.y = 30;
  s.strip = 2;
  s.frame = 1;
  s.layer = 1;
  s.blend = -1;
  s.anchor = 2;
  s.pattern = 0xFFFF;
  const SpriteSaveBlock b = WriteSpriteSaveBlock(s);
  EXPECT_EQ(b[0], 0x72616863u);  // "char"
  EXPECT_EQ(b[1], 0x00313061u);  // "a01\0"
  EXPECT_EQ(b[7], 0u);
  EXPECT_EQ(b[8], 0xFFFFFFECu);
  EXPECT_EQ(b[10], 2u);
  EXPECT_EQ(b[11], 1u);
  EXPECT_EQ(b[13], 0xFFFFFFFFu);
  EXPECT_EQ(b[15], 0xFFFFu);
  const SpriteSaveFields f = ReadSpriteSaveBlock(b);
  EXPECT_EQ(f.name, "chara01");
  EXPECT_EQ(f.x, -20);
  EXPECT_EQ(f.blend, -1);
  EXPECT_EQ(f.pattern, 0xFFFFu);

  // Without a picture the name and the placement words are 0; layer, blend, anchor, pattern stay.
  s.name.clear();
  const SpriteSaveBlock e = WriteSpriteSaveBlock(s);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(e[i], 0u) << i;
  EXPECT_EQ(e[12], 1u);
  EXPECT_EQ(e[14], 2u);
}

}  // namespace
}  // namespace nem
