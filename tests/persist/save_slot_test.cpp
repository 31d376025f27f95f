// The save-slot file: its byte layout, the slot-to-file rule, round trips of a full scene, the
// empty container, refusals of damaged and cut files, and the crash-safe write of the slots.
#include "persist/save_slot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "../resource/test_dir.h"
#include "persist/file_store.h"
#include "persist/words.h"
#include "platform/posix_files.h"

namespace nem {
namespace {

// Reads the signed word with index `word`, counted in steps of 4 bytes from the start. The result
// is taken unchecked, so the word must lie inside `bytes`.
int32_t WordAt(const std::vector<uint8_t>& bytes, size_t word) {
  WordReader in(std::span<const uint8_t>(bytes).subspan(word * 4));
  return *in.Word();
}

// Builds file bytes by hand, independently of the encoder.
struct Bytes {
  std::vector<uint8_t> b;
  // Low byte first: W(7) appends 07 00 00 00 and W(-5) appends FB FF FF FF. The cast to unsigned
  // lets a negative value be shifted as its plain bits.
  Bytes& W(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& S(std::string_view text) {
    b.insert(b.end(), text.begin(), text.end());
    // The zero is pushed before the size is tested, so a text that ends on a word boundary still
    // gets its end: "Go" takes 4 bytes, "abcd" 8 and "" 4. The size tested is that of the whole
    // buffer, so a text must start on a word boundary.
    do b.push_back(0);
    while (b.size() % 4);
    return *this;
  }
  // A field of `width` bytes: the text, a zero, then `junk` bytes of 0x55 (what a reused record
  // may leave after its name), then zeros.
  Bytes& N(std::string_view text, size_t width = 32, size_t junk = 0) {
    // Text, zero and junk must fit in `width`, because the resize below would cut off a longer
    // field. "comment" with 5 bytes of junk uses 13 of its 32.
    const size_t start = b.size();
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    b.insert(b.end(), junk, 0x55);
    b.resize(start + width, 0);
    return *this;
  }
  Bytes& T(std::string_view tag) {
    b.insert(b.end(), tag.begin(), tag.end());
    b.resize(b.size() + 4 - tag.size(), 0);
    return *this;
  }
};

SavedCall Call(std::string kind, std::string script, std::string label, int32_t line, std::string position) {
  return SavedCall{std::move(kind), std::move(script), std::move(label), line, std::move(position)};
}

// A scene as large as the game makes them: 20 sprites, 4 windows, 500 variables with containers
// (one empty), a call stack of every kind and a full page of text.
SaveSnapshot FullScene() {
  SaveSnapshot s;
  s.memo = "\x91\xe6\x88\xea\x8f\xcd chapter one";
  s.comment = "slot comment";
  s.voice = "v_0001";
  s.script_name = "main";
  s.section_label = "DAY1";
  s.position_label = "^if120";
  s.line_number = 123;
  s.read_offset = 40;
  // Ten two-byte characters, so a pass of the loop below adds 20 + 20 + 1 bytes and the log ends
  // at 492.
  const std::string line = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
  for (int i = 0; i < 12; ++i) s.text_log += line + line + "\n";
  s.page_text = "[\x96\xbc]" + s.text_log + "@P";
  s.music = {2, "bgm03"};
  s.music_state = 1;
  s.voice_or_effect = {1, "se_door"};
  s.ambient = {2, "rain"};
  s.filter_mode = 2;
  s.current_window = 1;
  s.play_mode = 0;
  s.wait_state = 16;
  s.start_flag = 0;
  s.text_continues = 1;

  // The kinds fill different fields, and what a kind does not use stays empty: "jsb" has a label
  // and a line, "wh" a line, "top" and "^blk" nothing.
  s.call_stack = {Call("top", "", "", 0, ""), Call("gsb", "start", "MAIN", 55, "^sw40"),
                  Call("jsb", "", "SUB", 77, ""), Call("wh", "", "", 90, ""), Call("^blk", "", "", 0, "")};

  s.variables.Add('$', "reg").s = "result";
  s.variables.Add('%', "dbg").i = 0;
  s.variables.Add('$', "bgm").s = "bgm03";
  // These 491 variables, the three before and the six after make the 500 that the round trip
  // expects; elements inside containers are not counted. The types take turns, and i / 8 is exact
  // in a float.
  for (int i = 0; i < 491; ++i) {
    const std::string name = "v" + std::to_string(i);
    switch (i % 3) {
      case 0:
        s.variables.Add('%', name).i = i * 1000 - 7;
        break;
      case 1:
        s.variables.Add('!', name).f = static_cast<float>(i) / 8;
        break;
      default:
        s.variables.Add('$', name).s = "text " + std::to_string(i);
    }
  }
  // Elements must be named "que", "stack" or "pool" after the kind of container. Under another
  // name the decoder would take them for variables of their own.
  VarRecord& queue = s.variables.Add('*', "queue");
  for (int i = 0; i < 3; ++i) queue.table->Add('%', "que").i = i;
  s.variables.Add('*', "empty");  // no elements: the next variable must not join it
  s.variables.Add('%', "after_empty").i = 5;
  VarRecord& stack = s.variables.Add('*', "stk");
  stack.table->Add('$', "stack").s = "top";
  stack.table->Add('!', "stack").f = -1.5f;
  VarRecord& pool = s.variables.Add('*', "pl");
  pool.table->Add('%', "pool").i = 9;
  s.variables.Add('*', "empty_last");
  s.constants.Add('%', "ALL").i = -1;
  s.constants.Add('%', "LEFT").i = 65520;
  s.constants.Add('$', "\x96\xbc\x91\x4f").s = "\x82\xa0";

  s.choices = {{10, 20, 300, 24, "\x82\xcd\x82\xa2"}, {10, 50, 300, 24, "no"}};

  // The windows grow by parts, so that optional parts occur both present and absent: 0 is plain, 1
  // has a frame, 2 also a page prompt, 3 also a pause prompt and two buttons.
  for (int i = 0; i < 4; ++i) {
    SavedWindow& w = s.windows.emplace_back();
    w.x = 40 + i;
    w.y = 500;
    w.width = 1200;
    w.height = 200;
    w.tint_percent = -30;
    w.area_x = 10, w.area_y = 10, w.area_width = 1180, w.area_height = 180;
    w.tint_red = 0x12, w.tint_green = 0x34, w.tint_blue = 0xF6;
    w.opacity = 70;
    w.left_margin = 20, w.top_margin = 16, w.line_spacing = 4, w.character_spacing = 1;
    w.lines_per_window = 4, w.characters_per_line = 40;
    if (i == 0) continue;  // a plain window
    w.frame = SavedWindowPicture{"frame" + std::to_string(i), -2, 3};
    if (i >= 2) w.page_prompt = SavedPagePrompt{"prompt", 1100, 160, 3, -1};
    if (i == 3) {
      w.pause_prompt = SavedPausePrompt{"pause", 0, 0, 7};
      w.buttons.push_back({"btn_save", "save", 900, 10, "", 0, 0});
      w.buttons.push_back({"btn_auto", "automode", 1000, 10, "lbl_auto", 1005, 12});
    }
  }
  for (int i = 0; i < 20; ++i) {
    SavedSprite& sp = s.sprites.emplace_back();
    // Sprites 3, 7, 11, 15 and 19 get no picture. Their position, strip and frame stay unset,
    // since the encoder writes zeros for these when the name is empty.
    if (i % 4 != 3) {
      sp.name = "ch" + std::to_string(i);
      sp.x = -100 + i * 60;
      sp.y = 30;
      sp.strip = 2;
      sp.frame = i % 3;
    }
    sp.layer = i >= 16 ? 1 : 0;
    sp.blend = i % 6;
    sp.anchor = i % 3;
    // Values this high do not fit a signed 16-bit number. Sprite 5 gets 65530, which the round
    // trip checks.
    sp.pattern = 65535 - i;
  }
  s.looks = {2, 1, 0x102030, 1, -1, 1, 3, 1, "overlay", -2, 1};
  s.buttons = {{"title_start", 500, 400, "\x8a\x4a\x8e\x6e", 520, 410}, {"", 0, 0, "", 0, 0}};
  s.gauges = {{255, 0, 16, -20, 100, 600, 300, 12, 1, 0, 100, 37}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 0, 0}};
  return s;
}

// The file number is the slot plus one, in two digits, so slot 99 wraps from 100 to 00. The
// quick-save slot stands outside this rule with file number 101, yet 101 itself is no valid slot.
TEST(SaveSlot, SlotNumbersNameTheirFiles) {
  const struct {
    int slot;
    const char* data;
    const char* thumbnail;
  } cases[] = {{0, "file01.dat", "file01c.dat"},
               {8, "file09.dat", "file09c.dat"},
               {98, "file99.dat", "file99c.dat"},
               {99, "file00.dat", "file00c.dat"},
               {kQuickSaveSlot, "file101.dat", "file101c.dat"}};
  for (const auto& c : cases) {
    auto names = SlotFiles(c.slot);
    ASSERT_TRUE(names.has_value()) << c.slot;
    EXPECT_EQ(names->data, c.data);
    EXPECT_EQ(names->thumbnail, c.thumbnail);
  }
  EXPECT_FALSE(SlotFiles(-1).has_value());
  EXPECT_FALSE(SlotFiles(101).has_value());
}

// A small file written out by hand in the layout, with what a reused record leaves after its
// names: the decoder reads it, and the encoder writes the same bytes (without that junk).
TEST(SaveSlot, HandWrittenFileDecodesAndEncodesTheSame) {
  // Builds one and the same file with or without `junk` behind the names. The decoder is given
  // file(5), and the encoder must then produce file(0).
  auto file = [](size_t junk) {
    Bytes f;
    // Four header words, the first of them 1 for a slot in use, then fields at fixed offsets: memo
    // at byte 16, comment at 80, voice at 112, script at 144, the two labels at 176 and 208, line
    // number at 240, read offset at 244. The two texts of free length start at 248. Later tests
    // rely on these offsets.
    f.W(1).W(0).W(0).W(0).N("memo", 64, junk).N("comment", 32, junk).N("v01", 32, junk);
    f.N("main", 32, junk).N("LBL", 32, junk).N("", 32, junk).W(42).W(2);
    f.S("ab\ncd").S("xyz");
    // Three sounds, then six plain words. The current window is the second of the six, 20 bytes
    // before "STK", and the wait state 16 is the fourth.
    f.W(2).W(1).N("bgm01").W(1).N("se01").W(0).N("").W(1).W(0).W(0).W(16).W(0).W(0);
    // The entries carry no count, and the list ends at the "VAR" tag. The kind decides what
    // follows it: nothing for "top", label and line for "jsb", script, label, line and position
    // for "gsb", a line for "wh".
    f.T("STK").S("top").S("jsb").S("SEC").W(7).S("gsb").S("scr").S("LB").W(9).S("^if3").S("wh").W(12);
    // A variable is its name, its type character in a word of its own, and its value. 0x40200000
    // is the bit pattern of the float 2.5.
    f.T("VAR").S("reg").W('$').S("").S("n").W('%').W(-5).S("r").W('!').W(static_cast<int32_t>(0x40200000));
    f.S("q").W('*').S("que").W('%').W(1).S("que").W('$').S("two");
    f.S("e").W('*').S("x").W('%').W(3);
    f.T("DEF").S("ALL").W('%').W(-1);
    f.T("SEL").W(1).W(1).W(2).W(3).W(4).S("choice");
    // The fixed part of a window is 18 words, with x as the second. 0x11223300 packs red 0x11,
    // green 0x22 and blue 0x33 above an unused low byte.
    f.T("WND").W(0).W(10).W(20).W(300).W(100).W(-10).W(1).W(2).W(3).W(4).W(0x11223300).W(70);
    f.W(5).W(6).W(2).W(1).W(3).W(30);
    // Optional parts follow the window under their own tags, and a missing part takes no bytes:
    // this window has a frame and a button but neither prompt.
    f.T("FRM").N("frm", 32, junk).W(-1).W(-2).T("BTN").N("b1", 32, junk).N("save", 32, junk).W(5).W(6);
    f.N("", 32, junk).W(0).W(0);
    // A sprite is 16 words: eight of name, then x, y, strip, frame, layer, blend, anchor and
    // pattern. The second one has no name but keeps its last four values.
    f.T("SPR").N("bg", 32, junk).W(-3).W(4).W(1).W(0).W(0).W(5).W(2).W(65535);
    f.N("").W(0).W(0).W(0).W(0).W(1).W(-1).W(0).W(0);
    f.T("BUF").W(1).W(2).W(0xFF).W(1).W(-1).W(0).W(0).W(1).N("ovl", 32, junk).W(3).W(-4);
    f.T("BTN").N("start", 32, junk).W(100).W(200).S("Go").W(110).W(210).N("").W(0).W(0).S("").W(0).W(0);
    // "ANM" and "GG" stand once, before the first gauge. A gauge is then the colour word and nine
    // more, 40 bytes.
    f.T("ANM").T("GG").W(static_cast<int32_t>(0xFF8040F6)).W(1).W(2).W(3).W(4).W(1).W(0).W(0).W(50).W(25);
    return f.b;
  };
  const std::vector<uint8_t> clean = file(0);
  auto s = DecodeSlot(file(5));
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(EncodeSlot(*s), clean);

  EXPECT_EQ(s->memo, "memo");
  EXPECT_EQ(s->voice, "v01");
  EXPECT_EQ(s->position_label, "");
  EXPECT_EQ(s->line_number, 42);
  EXPECT_EQ(s->read_offset, 2);
  EXPECT_EQ(s->text_log, "ab\ncd");
  EXPECT_EQ(s->page_text, "xyz");
  EXPECT_EQ(s->music.mode, 2);
  EXPECT_EQ(s->music.name, "bgm01");
  EXPECT_EQ(s->voice_or_effect.name, "se01");
  EXPECT_EQ(s->current_window, 0);
  EXPECT_EQ(s->wait_state, 16);
  ASSERT_EQ(s->call_stack.size(), 4u);
  EXPECT_EQ(s->call_stack[1].label, "SEC");
  EXPECT_EQ(s->call_stack[1].line, 7);
  EXPECT_EQ(s->call_stack[2].script, "scr");
  EXPECT_EQ(s->call_stack[2].position, "^if3");
  EXPECT_EQ(s->call_stack[3].line, 12);
  ASSERT_EQ(s->variables.size(), 6u);
  EXPECT_EQ(s->variables[1].i, -5);
  EXPECT_EQ(s->variables[2].f, 2.5f);
  ASSERT_EQ(s->variables[3].table->size(), 2u);
  EXPECT_EQ((*s->variables[3].table)[1].s, "two");
  // "x" is no element name: the container "e" is empty and "x" is the next variable.
  EXPECT_TRUE(s->variables[4].table->empty());
  EXPECT_EQ(s->variables[5].i, 3);
  EXPECT_EQ(s->constants.size(), 1u);
  ASSERT_EQ(s->windows.size(), 1u);
  const SavedWindow& w = s->windows[0];
  EXPECT_EQ(w.tint_percent, -10);
  EXPECT_EQ(w.tint_red, 0x11);
  EXPECT_EQ(w.tint_blue, 0x33);
  EXPECT_EQ(w.characters_per_line, 30);
  ASSERT_TRUE(w.frame.has_value());
  EXPECT_EQ(w.frame->y, -2);
  EXPECT_FALSE(w.page_prompt.has_value());
  ASSERT_EQ(w.buttons.size(), 1u);
  EXPECT_EQ(w.buttons[0].command, "save");
  ASSERT_EQ(s->sprites.size(), 2u);
  EXPECT_EQ(s->sprites[0].pattern, 65535);
  EXPECT_EQ(s->sprites[1].blend, -1);
  EXPECT_EQ(s->looks.overlay_name, "ovl");
  EXPECT_EQ(s->looks.overlay_dy, -4);
  ASSERT_EQ(s->buttons.size(), 2u);
  EXPECT_EQ(s->buttons[0].caption, "Go");
  ASSERT_EQ(s->gauges.size(), 1u);
  EXPECT_EQ(s->gauges[0].red, 0xFF);
  // The tint is the lowest byte of 0xFF8040F6 read as signed: 0xF6 is 246, and 246 - 256 = -10.
  EXPECT_EQ(s->gauges[0].tint, -10);
  EXPECT_EQ(s->gauges[0].value, 25);
}

TEST(SaveSlot, SizesOfTheEdgeCases) {
  SaveSnapshot s;
  s.text_log = "abcd";  // 4 bytes and the zero: 2 words
  s.page_text = "p";
  std::vector<uint8_t> bytes = EncodeSlot(s);
  // 248 is 16 bytes of header, 64 of memo, 5 * 32 of names and two words. "abcd" fills word 62,
  // its ending zero needs the whole of word 63, and so the page text starts at byte 256.
  EXPECT_EQ(std::string(bytes.begin() + 248, bytes.begin() + 252), "abcd");
  EXPECT_EQ(WordAt(bytes, 63), 0);
  EXPECT_EQ(bytes[256], 'p');

  // A window without pictures or buttons: 18 words between "WND" and "SPR".
  auto tag_word = [](const std::vector<uint8_t>& b, std::string_view tag) {
    // Looks for the first word made of the tag and its zero byte and gives its index. 0 means not
    // found; it cannot be mistaken for a tag, because word 0 belongs to the header.
    for (size_t w = 0; w + 1 < b.size() / 4; ++w) {
      if (std::memcmp(&b[w * 4], tag.data(), tag.size()) == 0 && b[w * 4 + tag.size()] == 0) return w;
    }
    return size_t{0};
  };
  s.windows.emplace_back().x = 7;
  bytes = EncodeSlot(s);
  EXPECT_EQ(tag_word(bytes, "SPR") - tag_word(bytes, "WND"), 19u);
  EXPECT_EQ(WordAt(bytes, tag_word(bytes, "WND") + 2), 7);
  s.windows.back().frame = SavedWindowPicture{"f", 0, 0};
  s.windows.back().page_prompt = SavedPagePrompt{"p", 0, 0, 0, 0};
  s.windows.back().pause_prompt = SavedPausePrompt{"q", 0, 0, 0};
  s.windows.back().buttons = {SavedWindowButton{"b", "c", 0, 0, "", 0, 0}};
  bytes = EncodeSlot(s);
  // In words: the tag, the window, a frame (tag, name of 8, two numbers), a page prompt (four
  // numbers), a pause prompt (three), the "BTN" tag, and a button of three 8-word texts and four
  // numbers. That makes 84.
  EXPECT_EQ(tag_word(bytes, "SPR") - tag_word(bytes, "WND"), 1u + 18 + 11 + 13 + 12 + 1 + 28);

  // A sprite without a picture: 16 words, the first 12 zero whatever the record held.
  SavedSprite& sp = s.sprites.emplace_back();
  sp.x = 5, sp.y = 6, sp.strip = 1, sp.frame = 2, sp.layer = 3, sp.blend = -1, sp.anchor = 2, sp.pattern = 4;
  bytes = EncodeSlot(s);
  const size_t first = tag_word(bytes, "SPR") + 1;
  EXPECT_EQ(tag_word(bytes, "BUF") - first, 16u);
  for (size_t w = 0; w < 12; ++w) EXPECT_EQ(WordAt(bytes, first + w), 0) << w;
  const int32_t tail[] = {3, -1, 2, 4};
  for (size_t w = 0; w < 4; ++w) EXPECT_EQ(WordAt(bytes, first + 12 + w), tail[w]);
  sp.name = "pic";
  // Once the sprite has a name its position is written too: x = 5 comes right after the eight
  // words of the name.
  EXPECT_EQ(WordAt(EncodeSlot(s), first + 8), 5);
}

TEST(SaveSlot, LongTextsAreCutAtACharacterInTheirFields) {
  SaveSnapshot s;
  s.memo = std::string(62, 'm') + "\x82\xa0";           // 64 bytes: the double-byte one is left out
  s.comment = std::string(30, 'c') + "\x82\xa0" + "x";  // cut before the two-byte character
  s.music.name = std::string(40, 'b');
  s.page_text = std::string("with\0zero", 9);
  auto back = DecodeSlot(EncodeSlot(s));
  ASSERT_TRUE(back.has_value()) << back.error();
  // One byte of the field is kept for the ending zero, so 63 are usable. After 62 letters one byte
  // is left, half of the next character, which is therefore dropped whole.
  EXPECT_EQ(back->memo, std::string(62, 'm'));
  EXPECT_EQ(back->comment, std::string(30, 'c'));
  EXPECT_EQ(back->music.name, std::string(31, 'b'));
  // The string holds nine bytes, but in the file a text ends at its first zero.
  EXPECT_EQ(back->page_text, "with");
}

TEST(SaveSlot, FullSceneRoundTripsByteForByte) {
  const SaveSnapshot scene = FullScene();
  const std::vector<uint8_t> bytes = EncodeSlot(scene);
  auto back = DecodeSlot(bytes);
  ASSERT_TRUE(back.has_value()) << back.error();
  // Equal bytes show that the decoder loses nothing the encoder writes. A field that the encoder
  // itself left out would not show here; the direct checks below cover that for the fields they
  // name.
  EXPECT_EQ(EncodeSlot(*back), bytes);
  EXPECT_EQ(back->page_text, scene.page_text);
  EXPECT_EQ(back->call_stack.size(), 5u);
  EXPECT_EQ(back->call_stack[1].position, "^sw40");
  ASSERT_EQ(back->variables.size(), 500u);
  ASSERT_EQ(back->windows.size(), 4u);
  EXPECT_EQ(back->windows[3].buttons.size(), 2u);
  EXPECT_EQ(back->windows[3].buttons[1].label, "lbl_auto");
  EXPECT_EQ(back->sprites.size(), 20u);
  EXPECT_EQ(back->sprites[5].pattern, 65530);
  EXPECT_EQ(back->buttons.size(), 2u);
  EXPECT_EQ(back->gauges.size(), 2u);
  EXPECT_EQ(back->gauges[0].tint, -20);

  // Larger than the old 64 KiB buffer: written whole, read whole.
  SaveSnapshot big = scene;
  big.page_text.assign(100000, 'a');
  const std::vector<uint8_t> big_bytes = EncodeSlot(big);
  EXPECT_GT(big_bytes.size(), kSlotBufferSize);
  auto big_back = DecodeSlot(big_bytes);
  ASSERT_TRUE(big_back.has_value()) << big_back.error();
  EXPECT_EQ(big_back->page_text.size(), 100000u);
  EXPECT_EQ(EncodeSlot(*big_back), big_bytes);
}

// Containers carry no element count: an element is recognised by its kind's name.
TEST(SaveSlot, ContainersKeepTheirElementsAndEmptyOnesStayEmpty) {
  struct Var {
    char type;
    const char* name;
    std::vector<std::pair<char, const char*>> elements;
  };
  const std::vector<std::vector<Var>> cases = {
      {{'*', "e", {}}, {'%', "next", {}}},                             // empty, then a variable
      {{'*', "e", {}}, {'*', "f", {{'%', "que"}}}},                    // empty, then a container
      {{'*', "e", {}}},                                                // empty at the end
      {{'*', "q", {{'%', "que"}, {'$', "que"}}}, {'%', "stack", {}}},  // another kind's name ends it
      {{'*', "s", {{'!', "stack"}}}, {'*', "t", {}}, {'$', "x", {}}},  // two in a row
      {{'*', "p", {{'%', "pool"}, {'%', "pool"}, {'%', "pool"}}}},     // several of one kind
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SaveSnapshot s;
    for (const Var& v : cases[c]) {
      VarRecord& record = s.variables.Add(v.type, v.name);
      for (auto [type, name] : v.elements) record.table->Add(type, name);
    }
    auto back = DecodeSlot(EncodeSlot(s));
    ASSERT_TRUE(back.has_value()) << back.error();
    ASSERT_EQ(back->variables.size(), cases[c].size()) << "case " << c;
    for (size_t i = 0; i < cases[c].size(); ++i) {
      const VarRecord& got = back->variables[i];
      EXPECT_EQ(got.name, cases[c][i].name) << "case " << c;
      EXPECT_EQ(got.type, cases[c][i].type) << "case " << c;
      if (got.type == '*') {
        EXPECT_EQ(got.table->size(), cases[c][i].elements.size()) << "case " << c << " " << i;
      }
    }
  }
}

TEST(SaveSlot, EveryCutOfAFileIsRefused) {
  SaveSnapshot small = FullScene();
  // Keeps the first eight variables and, with the lines below, a small file, because the loop
  // decodes it once for each byte of its length.
  small.variables.Truncate(8);
  small.variables.Add('*', "empty");
  small.sprites.resize(3);
  small.text_log = "log";
  small.page_text = "page";
  const std::vector<uint8_t> bytes = EncodeSlot(small);
  ASSERT_TRUE(DecodeSlot(bytes).has_value());
  // The gauges are the file's last records and carry no count: a cut after a whole gauge reads
  // as a file with fewer gauges. Every other cut is refused.
  const size_t gauges_start = bytes.size() - 40 * small.gauges.size();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    auto result = DecodeSlot(std::span(bytes).first(cut));
    // `small` has two gauges, so two cuts succeed: at gauges_start with no gauge, and 40 bytes
    // further with one.
    if (cut >= gauges_start && (cut - gauges_start) % 40 == 0) {
      ASSERT_TRUE(result.has_value()) << cut;
      EXPECT_EQ(result->gauges.size(), (cut - gauges_start) / 40);
    } else {
      EXPECT_FALSE(result.has_value()) << "cut at " << cut;
    }
  }
  // The full scene cut at every word.
  const std::vector<uint8_t> full = EncodeSlot(FullScene());
  const size_t full_gauges = full.size() - 80;
  // Stops before the first gauge, 2 * 40 bytes from the end, so no cut made here can pass as a
  // file with fewer gauges.
  for (size_t cut = 0; cut < full_gauges; cut += 4) {
    ASSERT_FALSE(DecodeSlot(std::span(full).first(cut)).has_value()) << "cut at " << cut;
  }
}

TEST(SaveSlot, DamagedAndForeignFilesAreRefused) {
  const std::vector<uint8_t> good = EncodeSlot(FullScene());
  auto find = [&good](std::string_view tag) {
    // Gives the byte offset of the tag in the undamaged file, or its size if the tag is absent. A
    // write at that size would run past the end, so the cases must name tags that FullScene
    // produces.
    for (size_t at = 0; at + 4 <= good.size(); at += 4) {
      if (std::memcmp(&good[at], tag.data(), tag.size()) == 0 && good[at + tag.size()] == 0) return at;
    }
    return good.size();
  };
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const std::string png = "\x89PNG\r\n\x1a\n";
  const struct {
    const char* what;
    // Works on a fresh copy of the good file. Offsets count from a tag: "VAR" + 8 passes the tag
    // and the first name, "reg" with its zero, and lands on the type word. The 4 put at "STK" - 20
    // is one above the last of the windows 0 to 3.
    std::function<void(std::vector<uint8_t>&)> damage;
    // A part of the expected error text, so that a refusal for some other reason fails the case.
    const char* message;
  } cases[] = {
      {"free slot", [&](auto& b) { put(b, 0, 0); }, "no saved game"},
      {"foreign file", [&](auto& b) { b.assign(png.begin(), png.end()); }, "no saved game"},
      {"random words",
       [&](auto& b) {
         // The fixed seed gives the same bytes in each run. The loop starts at 4 to leave the
         // first word intact; without it the file would count as a slot with no saved game.
         std::mt19937 r(3);
         for (size_t i = 4; i < b.size(); ++i) b[i] = static_cast<uint8_t>(r());
       },
       "damaged"},
      {"odd size", [&](auto& b) { b.push_back(0); }, "whole number"},
      {"memo without end", [&](auto& b) { std::fill(b.begin() + 16, b.begin() + 80, 'm'); }, "does not end"},
      {"negative read position", [&](auto& b) { put(b, 244, 0xFFFFFFFF); }, "read position"},
      {"no call stack tag", [&](auto& b) { b[find("STK")] = 'X'; }, "\"STK\""},
      {"unknown variable type", [&](auto& b) { put(b, find("VAR") + 8, '@'); }, "unknown type"},
      {"too many choices", [&](auto& b) { put(b, find("SEL") + 4, 16); }, "choice count"},
      {"negative choice count", [&](auto& b) { put(b, find("SEL") + 4, 0xFFFFFFFF); }, "choice count"},
      {"huge choice count", [&](auto& b) { put(b, find("SEL") + 4, 0x7FFFFFFF); }, "choice count"},
      // The play-state words before "STK": filter mode, current window, ...
      {"current window beyond the table", [&](auto& b) { put(b, find("STK") - 20, 4); }, "current window"},
      {"sprite tag lost", [&](auto& b) { b[find("SPR")] = 'Z'; }, "damaged"},
      {"gauge record cut", [&](auto& b) { b.resize(b.size() - 4); }, "ten words"},
      {"trailing bytes", [&](auto& b) { b.insert(b.end(), 8, 0); }, "ten words"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    auto result = DecodeSlot(bytes);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_NE(result.error().find(c.message), std::string::npos) << c.what << ": " << result.error();
  }
}

TEST(SaveSlot, WritesTheSlotAndThumbnailFiles) {
  testing::TestDir dir;
  platform::PosixFiles files;
  const SaveSnapshot scene = FullScene();
  const std::vector<uint32_t> thumbnail(16 * 9, 0x11223344);
  for (int slot : {0, 99, kQuickSaveSlot}) {
    ASSERT_TRUE(WriteSlot(files, dir.path(), slot, scene, thumbnail)) << slot;
    auto back = ReadSlot(files, dir.path(), slot);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->memo, scene.memo);
  }
  EXPECT_EQ(dir.Read("file00.dat"), EncodeSlot(scene));
  EXPECT_EQ(dir.Read("file101.dat"), EncodeSlot(scene));
  const std::vector<uint8_t> pixels = dir.Read("file00c.dat");
  ASSERT_EQ(pixels.size(), 16u * 9 * 4);
  // The pixel 0x11223344 is stored low byte first, as 44 33 22 11.
  EXPECT_EQ(pixels[0], 0x44);
  EXPECT_EQ(pixels[3], 0x11);
  EXPECT_FALSE(files.Exists(dir / "file02c.dat"));
  EXPECT_TRUE(dir.Read("file01c.dat").size() == pixels.size());
  EXPECT_FALSE(WriteSlot(files, dir.path(), 101, scene));
  EXPECT_FALSE(ReadSlot(files, dir.path(), 5).has_value());  // never written
}

// A writer killed at random instants leaves every slot file and thumbnail old or new, whole.
TEST(SaveSlot, KilledWriterLeavesEverySlotOldOrNew) {
  testing::TestDir dir;
  platform::PosixFiles files;
  SaveSnapshot a = FullScene(), b = FullScene();
  b.page_text.assign(90000, 'b');  // a save larger than the old buffer
  b.memo = "second";
  const std::vector<uint32_t> thumb_a(160 * 90, 0xAAAAAAAA), thumb_b(160 * 90, 0xBBBBBBBB);
  const int slots[] = {0, 99, kQuickSaveSlot};
  // The files exist before the first kill, so a child that dies before finishing a write still
  // leaves a whole save to compare.
  for (int slot : slots) ASSERT_TRUE(WriteSlot(files, dir.path(), slot, a, thumb_a));
  const std::vector<uint8_t> bytes_a = EncodeSlot(a), bytes_b = EncodeSlot(b);
  const std::vector<uint8_t> pixels_a(thumb_a.size() * 4, 0xAA), pixels_b(thumb_b.size() * 4, 0xBB);
  // The fixed seed repeats the delays, but not the point in a write at which the kill lands.
  std::mt19937 random(777);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child stays in this loop until it is killed. It must not return from the test, or it
    // would go on to run the rest of the test program as a second process.
    if (child == 0) {
      platform::PosixFiles child_files;
      // The first pass writes b over the a from the set-up, the next writes a again, so a rewrite
      // of a file changes its content from one pass to the next.
      for (int i = 0;; ++i) {
        for (int slot : slots)
          WriteSlot(child_files, dir.path(), slot, i % 2 ? a : b, i % 2 ? thumb_a : thumb_b);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been killed and waited for by now, so no write is under way while the files
    // are read.
    for (int slot : slots) {
      const SlotFileNames names = *SlotFiles(slot);
      auto data = ReadWholeFile(files, dir / names.data);
      auto pixels = ReadWholeFile(files, dir / names.thumbnail);
      ASSERT_TRUE(data && pixels) << "round " << round;
      ASSERT_TRUE(*data == bytes_a || *data == bytes_b) << "round " << round << " slot " << slot;
      // Save and thumbnail are judged one at a time: a new save beside an old thumbnail passes.
      ASSERT_TRUE(*pixels == pixels_a || *pixels == pixels_b) << "round " << round << " slot " << slot;
      ASSERT_TRUE(DecodeSlot(*data).has_value());
    }
  }
}

}  // namespace
}  // namespace nem
