// The system, global-variable and read-text files: their byte layouts, what a damaged file does,
// and the crash-safe write that every one of them goes through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <random>
#include <thread>

#include "../resource/test_dir.h"
#include "persist/file_store.h"
#include "persist/global_file.h"
#include "persist/system_file.h"
#include "persist/words.h"
#include "platform/posix_files.h"

namespace nem {
namespace {

int32_t WordAt(const std::vector<uint8_t>& bytes, size_t word) {
  WordReader in(std::span<const uint8_t>(bytes).subspan(word * 4));
  return *in.Word();
}

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(SystemFile, DefaultsWordByWord) {
  const std::vector<uint8_t> bytes = EncodeSystemFile(SystemData{});
  ASSERT_EQ(bytes.size(), 1292u);
  // Display mode, music, voice, effects, no-fade; three attenuations; text speed; anti-aliasing; skip.
  const int32_t before_face[] = {0, 1, 1, 1, 0, 60, 0, 50, 3, 1, 1};
  for (size_t w = 0; w < std::size(before_face); ++w)
    EXPECT_EQ(WordAt(bytes, w), before_face[w]) << "word " << w;
  // "ＭＳ ゴシック" is 13 bytes: 4 words from word 11.
  EXPECT_EQ(std::string(bytes.begin() + 44, bytes.begin() + 57), Settings::Defaults().face);
  EXPECT_EQ(bytes[57], 0);
  // Font size, sound fade, ducking, voice cut, voice groups, auto mode, its three waits, no delay,
  // opacity, pointer movement, content switch.
  const int32_t after_face[] = {20, 1, 0, 0, 3, 0, 50, 1, 0, 0, 70, 0, 1};
  for (size_t i = 0; i < std::size(after_face); ++i)
    EXPECT_EQ(WordAt(bytes, 15 + i), after_face[i]) << "word " << 15 + i;
  for (size_t i = 0; i < 128; ++i) {
    ASSERT_EQ(WordAt(bytes, 28 + i), 22) << i;
    ASSERT_EQ(WordAt(bytes, 156 + i), 1) << i;
  }
  for (size_t w = 284; w < 323; ++w) ASSERT_EQ(WordAt(bytes, w), 0) << w;
}

TEST(SystemFile, FaceLengthMovesTheWordsAfterIt) {
  SystemData data;
  data.settings.face = "ABCDEFGHIJKL";  // 12 bytes: 4 words
  data.font_size = 33;
  EXPECT_EQ(WordAt(EncodeSystemFile(data), 15), 33);
  data.settings.face = "ABCDEFGHIJKLMNOP";  // 16 bytes: 5 words
  EXPECT_EQ(WordAt(EncodeSystemFile(data), 16), 33);
}

TEST(SystemFile, RoundTripAndRefusals) {
  SystemData data;
  data.settings[Settings::kScreenMode] = 2;
  data.settings[Settings::kMusicVolume] = 17;
  data.settings[Settings::kSpeakerVolume + 127] = 99;
  data.settings[Settings::kSpeakerOn + 5] = 0;
  data.settings[Settings::kAutoMinSeconds] = 2;
  data.settings.face = "IPAGothic";
  data.auto_mode = 1;
  data.content_switch = 0;
  auto back = DecodeSystemFile(EncodeSystemFile(data));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->settings.face, "IPAGothic");
  EXPECT_EQ(back->auto_mode, 1);
  EXPECT_EQ(back->content_switch, 0);
  data.settings[Settings::kUnkept] = 0;
  EXPECT_EQ(back->settings.values, data.settings.values);

  std::vector<uint8_t> bytes = EncodeSystemFile(data);
  bytes.pop_back();
  EXPECT_FALSE(DecodeSystemFile(bytes).has_value());  // wrong size
  bytes = EncodeSystemFile(data);
  std::fill(bytes.begin() + 44, bytes.end(), 'A');  // a face that never ends
  EXPECT_FALSE(DecodeSystemFile(bytes).has_value());
}

TEST(SystemFile, ValuesOutOfRangeAreBroughtIntoRange) {
  std::vector<uint8_t> bytes = EncodeSystemFile(SystemData{});
  auto put = [&bytes](size_t word, int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[word * 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  };
  put(0, 9);      // display mode
  put(5, -40);    // music attenuation
  put(8, 7);      // text speed
  put(15, 500);   // font size
  put(21, 9999);  // auto ms per character
  auto data = DecodeSystemFile(bytes);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->settings[Settings::kScreenMode], 2);
  EXPECT_EQ(data->settings[Settings::kMusicVolume], 0);
  EXPECT_EQ(data->settings[Settings::kTextSpeed], 3);
  EXPECT_EQ(data->font_size, 64);
  EXPECT_EQ(data->settings[Settings::kAutoMsPerChar], 200);
}

TEST(GlobalFile, LayoutOfNamesAndValues) {
  EXPECT_EQ(EncodeGlobalFile(VarTable{}), Bytes(std::string("RF\0\0", 4)));

  VarTable globals;
  globals.Add('%', "flag").i = 7;
  const std::vector<uint8_t> bytes = EncodeGlobalFile(globals);
  // 4 shifted bytes, the shifted terminator, three zeros; the type; the value; the end mark.
  ASSERT_EQ(bytes.size(), 5u * 4);
  EXPECT_EQ(bytes[0], static_cast<uint8_t>('f' - kGlobalNameShift));
  EXPECT_EQ(bytes[4], static_cast<uint8_t>(0 - kGlobalNameShift));
  EXPECT_EQ(WordAt(bytes, 2), '%');
  EXPECT_EQ(WordAt(bytes, 3), 7);
}

TEST(GlobalFile, RoundTripOfEveryTypeAndNameLength) {
  VarTable globals;
  globals.Add('%', "a").i = -1;
  globals.Add('!', "abc").f = 2.5f;  // 3 bytes + terminator: one word of padding more
  globals.Add('$', "\x83\x4e\x83\x8a\x83\x41").s = "\x82\xa0 end";
  globals.Add('%', std::string(200, 'n')).i = 123456;
  auto back = DecodeGlobalFile(EncodeGlobalFile(globals));
  ASSERT_TRUE(back.has_value()) << back.error();
  ASSERT_EQ(back->size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*back)[i].name, globals[i].name);
    EXPECT_EQ((*back)[i].type, globals[i].type);
  }
  EXPECT_EQ((*back)[0].i, -1);
  EXPECT_EQ((*back)[1].f, 2.5f);
  EXPECT_EQ((*back)[2].s, globals[2].s);
  EXPECT_EQ((*back)[3].i, 123456);
}

TEST(GlobalFile, DamagedFilesAreRefusedWhole) {
  VarTable globals;
  globals.Add('$', "name").s = "text";
  const std::vector<uint8_t> good = EncodeGlobalFile(globals);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(DecodeGlobalFile(std::span(good).first(cut)).has_value()) << "cut at " << cut;
  }
  std::vector<uint8_t> bad_type = good;
  bad_type[8] = 'x';
  EXPECT_FALSE(DecodeGlobalFile(bad_type).has_value());
}

TEST(ReadMarks, LayoutMarksAndDamage) {
  ReadMarks marks;
  EXPECT_EQ(marks.Encode(), std::vector<uint8_t>(4, 0));
  marks.Mark("start,main,top", 10);
  marks.Mark("start,main,top", 4);  // never lowered
  marks.Mark("b,c,d", 3);
  EXPECT_TRUE(marks.IsRead("start,main,top", 9));
  EXPECT_FALSE(marks.IsRead("start,main,top", 10));
  EXPECT_FALSE(marks.IsRead("unknown,x,y", 0));

  const std::vector<uint8_t> bytes = marks.Encode();
  auto back = ReadMarks::Decode(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Encode(), bytes);
  EXPECT_EQ(back->Get("b,c,d"), 3);
  EXPECT_FALSE(ReadMarks::Decode(std::span(bytes).first(bytes.size() - 4)).has_value());
  EXPECT_FALSE(ReadMarks::Decode({}).has_value());
  // An entry whose name is empty (a zero byte, then more than zeros) is refused: written back it
  // would read as the end mark.
  const std::vector<uint8_t> nameless = {0, 'x', 0, 0, '%', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ReadMarks::Decode(nameless).has_value());
}

TEST(FileStore, ReplacesWholeAndLeavesNoTemporaryFile) {
  testing::TestDir dir;
  platform::PosixFiles files;
  const std::string path = dir / "system.dat";
  ASSERT_TRUE(WriteFileSafely(files, path, Bytes("old contents")));
  ASSERT_TRUE(WriteFileSafely(files, path, Bytes("new")));
  EXPECT_EQ(ReadWholeFile(files, path), Bytes("new"));
  EXPECT_FALSE(files.Exists(path + ".tmp"));
  EXPECT_FALSE(ReadWholeFile(files, dir / "missing.dat").has_value());
  // A folder that does not exist: nothing is written and false is returned.
  EXPECT_FALSE(WriteFileSafely(files, dir / "no/such/folder.dat", Bytes("x")));
}

// A writer killed at random instants never leaves a mix of the old and the new file.
TEST(FileStore, KilledWriterLeavesTheOldOrTheNewFile) {
  testing::TestDir dir;
  const std::string path = dir / "global.dat";
  const std::vector<uint8_t> a(200000, 'a'), b(300000, 'b');
  platform::PosixFiles files;
  ASSERT_TRUE(WriteFileSafely(files, path, a));
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::PosixFiles child_files;
      for (int i = 0;; ++i) WriteFileSafely(child_files, path, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto bytes = ReadWholeFile(files, path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(*bytes == a || *bytes == b) << "round " << round << ": " << bytes->size() << " bytes";
  }
}

}  // namespace
}  // namespace nem
