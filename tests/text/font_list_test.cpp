#include "text/font_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/font_catalog.h"
#include "text/font_names.h"

namespace nem {
namespace {

TEST(FontNamesTest, NamesCompareWithoutCaseOnlyInSingleByteLetters) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"IPAGothic", "ipagothic", true},
      {Sjis("ＭＳ ゴシック"), Sjis("ＭＳ ゴシック"), true},
      {Sjis("ＭＳ ゴシック"), Sjis("ＭＳ 明朝"), false},
      // 'ア' is 0x83 0x41 and 'ツ' 0x83 0x63: a trail byte that looks like a letter is not folded.
      {"\x83\x41", "\x83\x61", false},
      {Sjis("Ａ"), Sjis("ａ"), false},  // full-width letters are different characters
      {"Gothic", "Gothic ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFaceName(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(FoldFaceName("\x83\x41"
                         "AB"),
            "\x83\x41"
            "ab");
}

TEST(FontNamesTest, LongNamesAreCutWithoutSplittingACharacter) {
  EXPECT_EQ(LimitFaceName(std::string(40, 'x')).size(), 31u);
  // Fifteen double-byte characters and one more: 30 bytes fit, the 16th would need 32.
  std::string kana;
  for (int i = 0; i < 16; ++i) kana += Sjis("あ");
  EXPECT_EQ(LimitFaceName(kana), kana.substr(0, 30));
  EXPECT_EQ(LimitFaceName("a" + kana), "a" + kana.substr(0, 30));
}

TEST(FontNamesTest, WindowsFacesHaveInstalledStandIns) {
  struct Case {
    std::string face;
    std::string first;  // first stand-in; empty: the table does not know the face
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ　ゴシック", "IPAGothic"},  // full-width space
      {"ms gothic", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"メイリオ", "IPAPGothic"},
      {"Arial", ""},
  };
  for (const Case& c : cases) {
    const auto aliases = FaceAliases(c.face);
    EXPECT_EQ(aliases.empty() ? std::string() : std::string(aliases.front()), c.first) << c.face;
  }
  const auto listed = ListedWindowsFaces();
  EXPECT_EQ(std::vector<std::string_view>(listed.begin(), listed.end()),
            (std::vector<std::string_view>{"ＭＳ ゴシック", "ＭＳ 明朝", "メイリオ"}));
}

TEST(FontListTest, OnlyJapaneseOutlineFacesWithFixedPitchOrMeiryoQualify) {
  struct Case {
    InstalledFace face;
    bool taken;
  };
  const Case cases[] = {
      {{"IPAゴシック", true, true, true}, true},
      {{"IPA Pゴシック", true, true, false}, false},     // proportional
      {{"メイリオ", true, true, false}, true},           // proportional, but named so
      {{"DejaVu Sans Mono", false, true, true}, false},  // no Japanese
      {{"Fixed", true, false, true}, false},             // a bitmap font
      {{"@IPAゴシック", true, true, true}, false},       // vertical writing
      {{"한국어 Mono", true, true, true}, false},        // Shift-JIS cannot write the name
      {{"", true, true, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FontList::FaceQualifies(c.face), c.taken) << c.face.family;
}

TEST(FontListTest, WindowsNamesComeFirstThenQualifyingFamiliesOnce) {
  const std::vector<std::string> windows = {"ＭＳ ゴシック", "ＭＳ 明朝"};
  const std::vector<InstalledFace> families = {
      {"IPA Pゴシック", true, true, false},
      {"IPAゴシック", true, true, true},
      {"ＭＳ ゴシック", true, true, true},  // installed under the Windows name too: listed once
      {"IPA明朝", true, true, true},
  };
  FontList list;
  list.Enumerate(windows, families);
  std::vector<std::string> names;
  for (int i = 0; i < list.count(); ++i) {
    std::string name;
    ASSERT_EQ(list.NameAt(i, name), 1);
    names.push_back(SjisToUtf8(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ＭＳ ゴシック", "ＭＳ 明朝", "IPAゴシック", "IPA明朝"}));
  EXPECT_EQ(list.IndexOf(Sjis("IPA明朝")), 3);
  EXPECT_EQ(list.IndexOf(Sjis("ipa明朝")), 3);
  EXPECT_EQ(list.IndexOf(Sjis("IPA Pゴシック")), -1);
  std::string untouched = "kept";
  EXPECT_EQ(list.NameAt(4, untouched), 0);
  EXPECT_EQ(list.NameAt(-1, untouched), 0);
  EXPECT_EQ(untouched, "kept");
}

TEST(FontListTest, TheCountStopsAt4095AndLaterNamesOverwriteTheLastSlot) {
  std::vector<InstalledFace> families;
  for (int i = 0; i < 4100; ++i) families.push_back({"Mono " + std::to_string(i), true, true, true});
  FontList list;
  list.Enumerate({}, families);
  EXPECT_EQ(list.count(), 4095);
  std::string name;
  EXPECT_EQ(list.NameAt(4094, name), 1);
  EXPECT_EQ(name, "Mono 4094");
  EXPECT_EQ(list.NameAt(4095, name), 0);
  EXPECT_EQ(list.IndexOf("Mono 4099"), -1);  // in the last slot, past the count
  // A name of more than 255 bytes is cut to fit its slot.
  list.Enumerate({}, std::vector<InstalledFace>{{std::string(300, 'M'), true, true, true}});
  ASSERT_EQ(list.NameAt(0, name), 1);
  EXPECT_EQ(name.size(), 255u);
}

TEST(FontListTest, TheInstalledIpaFacesAreFoundAndListed) {
  FontCatalog catalog;
  const auto gothic = catalog.Find(Sjis("ＭＳ ゴシック"));
  const auto mincho = catalog.Find(Sjis("ＭＳ 明朝"));
  if (!gothic || !mincho)
    GTEST_SKIP() << "the IPA faces are not installed (scripts/install-deps.sh installs them)";
  EXPECT_NE(gothic->path, mincho->path);
  EXPECT_EQ(catalog.Find("ipagothic"), gothic);          // the family's own name, any case
  EXPECT_EQ(catalog.Find(Sjis("IPAゴシック")), gothic);  // its Japanese name
  EXPECT_FALSE(catalog.Find(Sjis("存在しない書体")));
  EXPECT_FALSE(catalog.Find(""));

  FontList list;
  list.Enumerate(catalog);
  EXPECT_EQ(list.IndexOf(Sjis("ＭＳ ゴシック")), 0);
  EXPECT_EQ(list.IndexOf(Sjis("ＭＳ 明朝")), 1);
  EXPECT_GE(list.IndexOf(Sjis("IPAゴシック")), 2);
  EXPECT_GE(list.IndexOf(Sjis("IPA明朝")), 2);
  EXPECT_EQ(list.IndexOf(Sjis("IPA Pゴシック")), -1);  // proportional
  EXPECT_EQ(list.IndexOf("DejaVu Sans Mono"), -1);     // no Japanese
}

}  // namespace
}  // namespace nem
