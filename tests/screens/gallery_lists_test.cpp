// The gallery and recollection list files: layout, the group numbering, damaged files.
#include "screens/gallery_lists.h"

#include <gtest/gtest.h>

namespace nem {
namespace {

TEST(GalleryLists, CgLayoutAndGroupsByFirstAppearance) {
  const std::vector<CgEntry> entries = {
      {"ev01a", 0, 120}, {"ev01b", 0, 120}, {"ev02", 0, 7}, {"ev03", 0, 301}};
  const std::vector<uint8_t> bytes = EncodeCgList(entries);
  ASSERT_EQ(bytes.size(), 4 * 48 + 8u);
  EXPECT_EQ(bytes[48 + 36], 120);         // second entry's group
  EXPECT_EQ(bytes[bytes.size() - 8], 4);  // E
  EXPECT_EQ(bytes[bytes.size() - 4], 3);  // G
  auto list = DecodeCgList(bytes);
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->groups, 3);
  EXPECT_EQ(list->group_starts, (std::vector<size_t>{0, 2, 3}));
  EXPECT_EQ(list->entries[1].name, "ev01b");
}

TEST(GalleryLists, DamagedListsAreRefusedAndLargeGroupCountsCut) {
  std::vector<uint8_t> bytes = EncodeCgList({{"a", 0, 1}, {"b", 0, 2}});
  bytes[bytes.size() - 8] = 3;  // E beyond the file
  EXPECT_FALSE(DecodeCgList(bytes));
  bytes[bytes.size() - 8] = 0xFF;
  bytes[bytes.size() - 5] = 0xFF;  // negative E
  EXPECT_FALSE(DecodeCgList(bytes));
  EXPECT_FALSE(DecodeCgList(std::vector<uint8_t>(7)));

  bytes = EncodeCgList({{"a", 0, 1}, {"b", 0, 2}});
  bytes[bytes.size() - 4] = 9;  // G larger than the groups there are
  auto list = DecodeCgList(bytes);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->groups, 2);

  bytes = EncodeCgList({{"a", 0, 1}});
  std::fill(bytes.begin(), bytes.begin() + 32, 'x');  // a name without its end
  EXPECT_FALSE(DecodeCgList(bytes));
}

TEST(GalleryLists, SceneListRoundTrip) {
  const std::vector<uint8_t> bytes = EncodeSceneList({{"h01", 0, 10}, {"h02", 0, -3}});
  ASSERT_EQ(bytes.size(), 2 * 48 + 4u);
  auto list = DecodeSceneList(bytes);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].name, "h02");
  EXPECT_EQ((*list)[1].scene, -3);
  EXPECT_FALSE(DecodeSceneList(std::span(bytes).first(bytes.size() - 1)));
}

}  // namespace
}  // namespace nem
