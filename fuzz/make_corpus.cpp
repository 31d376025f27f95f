// Writes the seed corpus of every fuzz target: small valid inputs of each reader (pictures of
// every kind, archives, coded files, scripts, names), from which the fuzzers mutate their way
// into the damaged ones. Usage: nem_fuzz_make_corpus SOURCE_DIR OUT_DIR; the corpus in the
// repository is its output for OUT_DIR = fuzz/corpus.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "graphics/image_encode.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "resource/huffman.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The length comes from the view, so a C string passed here stops at its first zero byte and its
// terminator is not copied.
Bytes Of(std::string_view s) {
  return {s.begin(), s.end()};
}
// Joins the pieces of a seed in the order in which its target takes them apart. An inner list such
// as {2, 15} is a Bytes holding those two values, not two copies of 15.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Low byte first, as Reader::U16 reads it: 300 becomes 0x2C 0x01. Only the low 16 bits are kept,
// so a length written this way has to stay below 65536.
Bytes Le16(size_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Each seed is one file under a folder named after its target. An existing seed of the same name
// is replaced, but one whose name is no longer written stays in the folder until it is deleted by
// hand.
void Write(const fs::path& out, const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(out / target);
  std::ofstream(out / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the line breaks as they are stored. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Blue is the lowest byte and alpha the highest, so Px(0x40, 0x80, 0xC0, 0x80) is 0x80C08040. The
// channels are not masked: a value above 255 would spill into the next one.
uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a = 255) {
  return b | g << 8 | r << 16 | a << 24;
}

// Uses no random numbers, so each run gives the same pixels. The colour changes only with the row
// and the seed: seed 1 gives blue 60 and red 70 throughout, and green 0, 50, 100 down the first
// three rows.
nem::Bitmap32 Picture(int32_t w, int32_t h, int seed, bool alpha) {
  nem::Bitmap32 p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The alpha steps by 64 across and 32 down and wraps at 256. Row 0 of a picture four wide
      // has 0, 64, 128, 192 and row 2 has 64, 128, 192, 0, so clear and partly clear pixels lie
      // side by side.
      const uint32_t a = alpha ? static_cast<uint32_t>((x * 64 + y * 32) % 256) : 255;
      p.pixels[static_cast<size_t>(y) * w + x] =
          Px((x * 40 + seed) % 4 * 60, (y * 50) % 256, seed * 70 % 256, a);
    }
  return p;
}

// One file of each picture kind, named by kind.
std::vector<std::pair<std::string, Bytes>> PictureFiles() {
  const nem::Bitmap32 opaque = Picture(5, 3, 1, false), soft = Picture(4, 4, 2, true);
  const std::vector<nem::AnimRecordSpec> records = {{0, {0, 1}}, {1, {1, 0, 1}}};
  std::vector<std::pair<std::string, Bytes>> out;
  // The order of this list matters: other writers take pictures[0] as the plain 24-bit file and
  // pictures[3] as the 32-bit one with alpha. Add new kinds at the end. The names matter too, as
  // some writers compare them.
  out.push_back({"k24", nem::EncodePlain24(opaque)});
  out.push_back({"k24_topdown", nem::EncodePlain24(opaque, true)});
  // The result is dereferenced without a test, here and for the other encoders that may refuse a
  // picture, so the fixed pictures must be ones they accept.
  out.push_back({"k8", *nem::EncodePlain8(opaque)});
  out.push_back({"k32", nem::EncodeRun32(soft)});
  out.push_back({"kf8", *nem::EncodeRun8(soft)});
  out.push_back({"k1", *nem::EncodeFrames(1, {opaque, Picture(5, 3, 3, true)}, records)});
  out.push_back({"k3", *nem::EncodeFrames(3, {soft, Picture(4, 4, 4, true)}, records)});
  out.push_back({"k2", *nem::EncodeParts({{0, 0, 1, Picture(6, 5, 5, false)},
                                          {1, 1, 1, Picture(2, 2, 6, true)},
                                          {2, 2, 2, Picture(3, 2, 7, true)}},
                                         {{0, {0, 1}}, {2, {1, 0}}})});
  // One value for each pixel of the 4 x 3 mask, with both ends of the range, 0 and 255, among
  // them. A change of size needs a list of matching length.
  const std::vector<uint8_t> mask = {0, 40, 80, 120, 160, 200, 240, 255, 7, 9, 11, 13};
  out.push_back({"msk", nem::EncodeMask(4, 3, mask)});
  return out;
}

// These seeds have no leading mode byte, because the target opens the whole input as the archive.
void ArcIndex(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  Write(out, "arc_index_fuzz", "empty_index", nem::fuzz::BuildArchive({}));
  Write(out, "arc_index_fuzz", "one", nem::fuzz::BuildArchive({{"A.TXT", Of("hello")}}));
  Write(out, "arc_index_fuzz", "pictures",
        nem::fuzz::BuildArchive({{"BG.bmp", pictures[0].second},
                                 {"CH.abm", pictures[3].second},
                                 {"CH2.cmp", nem::HuffmanEncode(pictures[3].second)}}));
  // A name of 31 characters is the longest that BuildArchive stores whole. The empty name and "a"
  // are the two names the target looks up at its end. The empty member takes no data, so it and
  // "a" both have offset 1.
  Write(out, "arc_index_fuzz", "long_name",
        nem::fuzz::BuildArchive({{std::string(31, 'N'), Of("x")}, {"", Of("")}, {"a", Of("abc")}}));
  // The whole archive is 273 + 40 + 5 = 318 bytes. Without the last three, the index still
  // promises five bytes for the member while only "he" is there.
  Bytes cut = nem::fuzz::BuildArchive({{"A.TXT", Of("hello")}});
  cut.resize(cut.size() - 3);
  Write(out, "arc_index_fuzz", "member_cut", cut);
}

void Huffman(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  Write(out, "huffman_fuzz", "empty", nem::HuffmanEncode({}));
  // Parentheses make this 200 copies of one byte. With a single symbol the code tree is one leaf,
  // the case for which the target limits its output size.
  Write(out, "huffman_fuzz", "one_symbol", nem::HuffmanEncode(Bytes(200, 'a')));
  Write(out, "huffman_fuzz", "text", nem::HuffmanEncode(Of("the quick brown fox jumps over the lazy dog\n")));
  Write(out, "huffman_fuzz", "picture", nem::HuffmanEncode(pictures[3].second));
  // Each byte value occurs exactly once, so the code has to hold all 256 symbols, none more
  // frequent than another.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  Write(out, "huffman_fuzz", "every_byte", nem::HuffmanEncode(all));
}

void PictureKinds(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  for (const auto& [name, file] : pictures) {
    // The same file goes in three ways, told apart by the bytes before it: 0 alone, 1 and 0, or 3
    // and 0 with the file Huffman-coded. The first form has one leading byte and the others two.
    Write(out, "picture_kinds_fuzz", "file_" + name, Cat({{0}, file}));
    Write(out, "picture_kinds_fuzz", "kind_" + name, Cat({{1, 0}, file}));
    Write(out, "picture_kinds_fuzz", "cmp_" + name, Cat({{3, 0}, nem::HuffmanEncode(file)}));
  }
  const nem::Bitmap32 soft = Picture(4, 4, 2, true);
  Write(out, "picture_kinds_fuzz", "stream_run", Cat({{2, 15}, nem::EncodeAlphaRun(soft.pixels)}));
  // The two lists run in parallel, one alpha for each index. Index 0 is paired with alpha 0, the
  // four 7s form a run with equal alpha, and the last four entries repeat indices while their
  // alpha changes.
  const std::vector<uint8_t> indices = {1, 2, 3, 0, 4, 5, 6, 0, 7, 7, 7, 7, 1, 1, 2, 2};
  const std::vector<uint8_t> alpha = {255, 255, 128, 0, 255, 9, 255, 0, 255, 255, 255, 255, 1, 2, 3, 4};
  Write(out, "picture_kinds_fuzz", "stream_palette", Cat({{2, 15}, nem::EncodePaletteRun(indices, alpha)}));
}

// Scripts in Shift-JIS: the demo's scenario and small ones for each kind of statement.
std::vector<std::pair<std::string, std::string>> Scripts(const fs::path& source) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* folder : {"demo/scenario/txt", "demo/scenario/scr"}) {
    // The iteration order is unspecified, but each seed is named after its file, so the corpus
    // does not depend on it. The stems must differ across both folders, or the later script
    // replaces the earlier one. A missing folder throws and ends the program.
    for (const auto& entry : fs::directory_iterator(source / folder)) {
      out.push_back({"demo_" + entry.path().stem().string(), nem::Utf8ToSjis(ReadText(entry.path()))});
    }
  }
  const std::pair<const char*, const char*> small[] = {
      {"vars", "::START\nvar%a,!r,$s\n%a=1+2*3\n$s=\"abc\"\n$s+=$s\n!r=1.5\n^ret\n"},
      {"loop", "::START\nvar%i\n^wh(%i<5)\n%i+=1\n^endw\n^ret\n"},
      {"branches",
       "::START\nvar%a\n^if(%a==0)\n%a=2\n^elif(%a==1)\n^else\n^endif\n^sw(%a)\n^case(2)\n^endsw\n^ret\n"},
      {"labels", "::START\n^call(:SUB)\n^goto(:END)\n::SUB\n^ret\n::END\n^ret\n"},
      {"macro", "::START\n#macro M\nvar%m\n%m=3\n#endm\nM\n^ret\n"},
      {"text", "::START\n【名前】「こんにちは」\n本文の行です。\n^ret\n"},
      {"choice", "::START\n選択肢１／選択肢２//\n^ret\n"},
      {"containers", "::START\nvar*t\n^ret\n"},
  };
  // The literals above are UTF-8 like the demo's files, so they get the same conversion before
  // they are stored.
  for (const auto& [name, utf8] : small) out.push_back({name, nem::Utf8ToSjis(utf8)});
  return out;
}

void Script(const fs::path& out, const fs::path& source) {
  for (const auto& [name, text] : Scripts(source)) {
    Write(out, "script_fuzz", "plain_" + name, Cat({{0}, Of(text)}));
    // The text is coded after its conversion to Shift-JIS, so this seed unpacks to the same bytes
    // that the plain one holds.
    Write(out, "script_fuzz", "coded_" + name, Cat({{1}, nem::HuffmanEncode(Of(text))}));
  }
}

// An input is a mode byte, the wanted name up to a line break, then the archive. With mode 1 a
// 16-bit length and a loose file of that length stand before the archive.
void ResourceLookup(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  const Bytes& pic = pictures[3].second;
  const Bytes archive = nem::fuzz::BuildArchive(
      {{"BG.bmp", pictures[0].second}, {"CH.abm", pic}, {"EV.cmp", nem::HuffmanEncode(pic)}});
  Write(out, "resource_lookup_fuzz", "member", Cat({{0}, Of("BG.bmp\n"), archive}));
  // The name asked for ends in .abm while the archive holds only EV.cmp, so the lookup has to get
  // from one extension to the other.
  Write(out, "resource_lookup_fuzz", "cmp_member", Cat({{0}, Of("EV.abm\n"), archive}));
  // The loose file and the archive member have the same name and the same bytes.
  Write(out, "resource_lookup_fuzz", "loose", Cat({{1}, Of("CH.abm\n"), Le16(pic.size()), pic, archive}));
  Write(out, "resource_lookup_fuzz", "loose_in_folder",
        Cat({{1}, Of("sub\\CH.abm\n"), Le16(pic.size()), pic, archive}));
  Write(out, "resource_lookup_fuzz", "climbing",
        Cat({{1}, Of("..\\GRP.AOS\n"), Le16(3), Of("abc"), archive}));
  Write(out, "resource_lookup_fuzz", "missing", Cat({{2}, Of("NONE.bmp\n"), archive}));
}

void PictureLoader(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  // Mode byte: place (bits 0-2), expand 8-bit (3), colour filter (4), second load (5); then the
  // purpose byte (0, 1, 2: ordinary, sprite, button).
  for (const auto& [name, file] : pictures) {
    // Worked values: place 1 also sets bits 3 and 4, giving 1 + 8 + 16 = 25; place 4 sets bit 5
    // for the second load, giving 36; place 5 sets bit 3, giving 13. The purpose runs 0, 1, 2 and
    // starts again.
    for (int place = 0; place < 8; ++place) {
      const uint8_t purpose = static_cast<uint8_t>(place % 3);
      const uint8_t mode =
          static_cast<uint8_t>(place | (place & 1) << 3 | (place == 1) << 4 | (place == 4) << 5);
      const std::string picture_name = name == "msk" ? "RULE.msk" : "PIC";
      // The length covers the first copy only; the bytes after it are the second copy, there for a
      // second load.
      Write(out, "picture_loader_fuzz", name + "_" + std::to_string(place),
            Cat({{mode, purpose}, Of(picture_name + "\n"), Le16(file.size()), file, file}));
    }
  }
  // The same record loaded twice with pictures of different kinds and sizes.
  Write(
      out, "picture_loader_fuzz", "reuse_kinds",
      Cat({{0x20, 0}, Of("PIC\n"), Le16(pictures[0].second.size()), pictures[0].second, pictures[3].second}));
  Write(out, "picture_loader_fuzz", "long_name", Cat({{0, 0}, Of(std::string(35, 'L') + "\n"), Le16(0)}));
}

void RulePicture(const fs::path& out, const std::vector<std::pair<std::string, Bytes>>& pictures) {
  for (const auto& [name, file] : pictures) {
    // Whole names are compared, so k24_topdown is left out. The loose and the packed seed differ
    // only in their first byte.
    if (name != "k8" && name != "msk" && name != "k24") continue;
    Write(out, "rule_picture_fuzz", "loose_" + name, Cat({{0}, file}));
    Write(out, "rule_picture_fuzz", "packed_" + name, Cat({{1}, file}));
  }
}

void Expression(const fs::path& out) {
  // The number picks the reader, as the target's switch does: 0 expression, 1 condition, 2
  // argument list, 3 statement. The names used are mostly those the target defines, with %a as 7,
  // so %a*%a-1 is 48. No case has a blank, as the interpreter removes them first. -2147483648/-1
  // is there because its result is one more than a 32-bit int holds.
  const std::pair<int, const char*> cases[] = {
      {0, "1+2*3"},
      {0, "(1+2)*3"},
      {0, "2`10"},
      {0, "0x1F"},
      {0, "~0"},
      {0, "-7/2"},
      {0, "7^5|8"},
      {0, "%a*%a-1"},
      {0, "7/0"},
      {0, "((((1))))"},
      {0, "99999999999"},
      {0, "-2147483648/-1"},
      {1, "(%a==1)"},
      {1, "(%a<1.5)"},
      {1, "(!r>2)"},
      {1, "($s==\"abc\")"},
      {1, "($s<$t)"},
      {1, "(\"\x82\xa0\">$s)"},
      {1, "(%a+=1)"},
      {2, "(%a,$s,\"a\\\"b\",-1.5,~0)"},
      {2, "(0x10,LEFT,ADD)"},
      {2, "(1,2,3,4,5,6,7,8,9,10,11)"},
      {2, "(%nothere,NOCONST,5)"},
      {2, "(\"unterminated"},
      {3, "%a+=5"},
      {3, "%b=%a`3"},
      {3, "$t=$s+\"x\""},
      {3, "$t+=$t"},
      {3, "%a/=0"},
      {3, "$s=\"\x81\\\""},
  };
  // The file name is the position in the list, so a case added in the middle renames all the later
  // ones.
  int n = 0;
  for (const auto& [reader, text] : cases) {
    Write(out, "expression_fuzz", "case" + std::to_string(n++),
          Cat({{static_cast<uint8_t>(reader)}, Of(text)}));
  }
  // Nesting this deep once overflowed the stack.
  Write(out, "expression_fuzz", "deep_parentheses", Cat({{0}, Of(std::string(50000, '(') + "1")}));
}

void InputScript(const fs::path& out, const fs::path& source) {
  Write(out, "input_script_fuzz", "demo_play", Of(ReadText(source / "demo/play.input")));
  Write(out, "input_script_fuzz", "every_verb",
        Of("# comment\n0 move 10 20\n5 down left\n6 up left\n7 down right\n8 up right\n10 click 5 5\n"
           "20 key Return down\n30 key Return up\n40 press A\n50 wheel -3\n60 press 7\n70 close\n"));
  // The times go back from 100 to 50 and then repeat, while the target demands events in time
  // order.
  Write(out, "input_script_fuzz", "out_of_order", Of("100 press Space\n50 move 1 1\n50 wheel 1\n"));
  // The verb is unknown, which leads to the target's check that a refusal comes with a message.
  Write(out, "input_script_fuzz", "bad_line", Of("10 jump 1 2\n"));
}

void Png(const fs::path& out) {
  for (const auto& [name, picture] :
       std::vector<std::pair<std::string, nem::Bitmap32>>{{"opaque", Picture(5, 3, 1, false)},
                                                          {"soft", Picture(4, 4, 2, true)},
                                                          {"one", Picture(1, 1, 3, true)}}) {
    // The one-pixel picture has alpha 0 at its only pixel.
    Write(out, "png_fuzz", name, *nem::EncodePng(picture));
  }
}

void FileName(const fs::path& out) {
  // Paths and names mix both separators, drive letters and climbing parts. The byte 0x95 followed
  // by a backslash is one Shift-JIS character, so that backslash is no separator there.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\game\\nem.exe", "BG01.bmp"},
      {"/game/nem", "sub\\CH.abm"},
      {"/game/", "..\\GRP.AOS"},
      {"game\\save\\", "a/../../b"},
      {"D:", "/etc/passwd"},
      {"/game/x.y.z", "C:evil"},
      {"\x95\\\\dir\\", "\x95\\..\\x"},
      {"/g/\xe8\xa1\xa8/", "\xe8\xa1\xa8.bmp"},
      {"/game", "."},
      {"/game/", "..."},
      {"/game/", "a\\.."},
      {"/game/", ""},
  };
  int n = 0;
  for (const auto& [path, name] : cases) {
    // The position is also the mode byte, so moving a case changes what it tests: n % 3 picks the
    // file name, folder or extension change, and bit 2 ends the picture folder with a separator.
    // Case 4 appends a folder and has the separator; case 3 sets the file name and has none.
    Write(out, "file_name_fuzz", "case" + std::to_string(n),
          Cat({{static_cast<uint8_t>(n)}, Of(std::string(path) + "\n"), Of(name)}));
    ++n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path out = argv[2];
  // Built once and shared, so the seeds of the different targets hold the same pictures.
  const auto pictures = PictureFiles();
  ArcIndex(out, pictures);
  Huffman(out, pictures);
  PictureKinds(out, pictures);
  Script(out, source);
  ResourceLookup(out, pictures);
  PictureLoader(out, pictures);
  RulePicture(out, pictures);
  Expression(out);
  InputScript(out, source);
  Png(out);
  FileName(out);
  return 0;
}
