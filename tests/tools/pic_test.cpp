// nemtool pic encode|decode through its command line: every kind from PNG (or a description)
// and back to the same pixels.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "graphics/image_encode.h"
#include "graphics/image_format.h"
#include "graphics/image_png.h"
#include "nemtool/families.h"
#include "resource/huffman.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and drives the commands through Run, so option parsing, file
// access and exit codes are covered together. Inputs and outputs are given as full paths made by
// Path.
class PicTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "nem-pic-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ takes its own
    // copy of the name before templ goes away.
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the exit code the command line would give: 0 when parsing and the command's callback
  // finish, otherwise the code CLI11 assigns to the error thrown.
  int Run(std::vector<std::string> args) {
    CLI::App app("nemtool");
    tool::AddPicCommands(app);
    // The program name must go in before the pointers are collected, because inserting can move
    // the strings. CLI11 takes the first argument as the name and parses from the second.
    args.insert(args.begin(), "nemtool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    try {
      app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
      // exit also prints the error to stderr, which is where the refusal tests look for the
      // message.
      return app.exit(e);
    }
    return 0;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WritePng(const std::string& name, const Bitmap32& picture) {
    auto png = EncodePng(picture);
    // A fatal assertion leaves only this helper; the calling test goes on and fails later for want
    // of the file.
    ASSERT_TRUE(png);
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), png->size());
  }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::vector<uint8_t> Bytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  Bitmap32 ReadPng(const std::string& name) const {
    auto picture = DecodePng(Bytes(name));
    // ASSERT cannot be used in a function that returns a value, so a failed decode is recorded
    // here and an empty picture returned.
    EXPECT_TRUE(picture) << name;
    return picture ? *picture : Bitmap32{};
  }

  fs::path dir_;
};

// Packs a pixel with blue in the lowest byte and alpha in the highest: Px(1, 2, 3, 255) is
// 0xFF030201.
uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
  return b | g << 8 | r << 16 | a << 24;
}

// Makes a repeatable noise picture: the same size, seed and alpha flag give the same pixels. Alpha
// is 255 throughout, or one of 0, 255 and 90 picked by s % 3, so transparent, opaque and
// half-transparent runs can all occur. The unsigned product wraps, which is intended for the
// mixing.
Bitmap32 Picture(int32_t w, int32_t h, uint32_t seed, bool alpha) {
  Bitmap32 b{w, h, {}};
  for (int32_t i = 0; i < w * h; ++i) {
    uint32_t s = (i + 1) * 2654435761u ^ seed * 40503u;
    uint32_t a = alpha ? std::array<uint32_t, 3>{0, 255, 90}[s % 3] : 255;
    // Passing the pixel through RunCodedPixel here lets the tests compare decoded pixels with the
    // source directly.
    b.pixels.push_back(RunCodedPixel(Px((s >> 8) & 0xF0, (s >> 16) & 0xF0, (s >> 24) & 0xC0, a)));
  }
  return b;
}

// Sets alpha to 255 and leaves the colour bytes as they are. The picture is taken by value, so the
// caller's stays unchanged.
Bitmap32 Opaque(Bitmap32 b) {
  for (auto& p : b.pixels) p |= 0xFF000000u;
  return b;
}

TEST_F(PicTool, EverySingleFrameKindRoundTrips) {
  // At 7 x 5 a picture has at most 35 colours, so it fits the 256-entry palette of the 8-bit
  // kinds. The odd width also makes the row padding of BMP files matter: 21 bytes a row in 24-bit,
  // 7 in 8-bit.
  const Bitmap32 opaque = Picture(7, 5, 1, false), alpha = Picture(7, 5, 2, true);
  WritePng("opaque.png", opaque);
  WritePng("alpha.png", alpha);
  struct Case {
    const char* kind;
    const char* input;
    const char* output;
    std::vector<std::string> flags;
    // A reference, so the pictures must outlive the table; both are locals declared before it.
    const Bitmap32& expect;
  };
  const std::vector<Case> cases = {
      {"24", "opaque.png", "p24.bmp", {}, opaque},
      {"24", "opaque.png", "p24td.bmp", {"--top-down"}, opaque},
      {"8", "opaque.png", "p8.bmp", {}, opaque},
      {"8", "opaque.png", "p8td.bmp", {"--top-down"}, opaque},
      {"32", "alpha.png", "r32.abm", {}, alpha},
      {"f8", "alpha.png", "rf8.abm", {}, alpha},
      {"32", "alpha.png", "r32.cmp", {"--cmp"}, alpha},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"pic", "encode", "--kind", c.kind, Path(c.input), Path(c.output)};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ASSERT_EQ(Run(args), 0) << c.output;
    ASSERT_EQ(Run({"pic", "decode", Path(c.output), Path("dec")}), 0) << c.output;
    // A single picture decodes to the stem of its file name: p24.bmp becomes dec/p24.png.
    EXPECT_EQ(ReadPng("dec/" + fs::path(c.output).stem().string() + ".png").pixels, c.expect.pixels)
        << c.output;
  }
  // --cmp writes a Huffman stream of the plain file.
  auto coded = Bytes("r32.cmp");
  auto plain = HuffmanDecodeAll(coded);
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, EncodeRun32(alpha));
}

TEST_F(PicTool, FramesAndPartsFromADescription) {
  // The first frame is opaque and the others carry alpha, so a decoder that mixed up the frames or
  // dropped alpha would show in the comparison below.
  std::vector<Bitmap32> frames = {Picture(6, 4, 3, false), Picture(6, 4, 4, true), Picture(6, 4, 5, true)};
  for (size_t k = 0; k < frames.size(); ++k) WritePng("f" + std::to_string(k) + ".png", frames[k]);
  WriteText("ren.json", R"({"kind": 3, "frames": ["f0.png", "f1.png", "f2.png"],
                            "anims": [{"mode": 0, "entries": [0, 1, 2, 1]}]})");
  // This description names no kind and has no animations; --kind alone decides how it is encoded.
  WriteText("one.json", R"({"frames": ["f0.png", "f1.png"], "anims": []})");
  ASSERT_EQ(Run({"pic", "encode", "--kind", "3", Path("ren.json"), Path("ren.abm")}), 0);
  ASSERT_EQ(Run({"pic", "encode", "--kind", "1", Path("one.json"), Path("one.abm")}), 0);
  // Several pictures in one file decode to numbered names, with three digits counted from 0:
  // ren.000.png to ren.002.png.
  ASSERT_EQ(Run({"pic", "decode", Path("ren.abm"), Path("dec")}), 0);
  ASSERT_EQ(Run({"pic", "decode", Path("one.abm"), Path("dec")}), 0);
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ(ReadPng("dec/ren.00" + std::to_string(k) + ".png").pixels, frames[k].pixels);
  EXPECT_EQ(ReadPng("dec/one.000.png").pixels, Opaque(frames[0]).pixels);  // frame 0 of kind 1 is opaque
  EXPECT_EQ(ReadPng("dec/one.001.png").pixels, frames[1].pixels);
  auto d = DecodePicture(Bytes("ren.abm"));
  ASSERT_TRUE(d);
  // The table is compared in its encoded form: one animation of mode 0 that shows frames 0, 1, 2
  // and 1 again.
  EXPECT_EQ(d->anim_table, EncodeAnimTable({{0, {0, 1, 2, 1}}}));

  const Bitmap32 base = Picture(12, 8, 6, false), eye = Picture(3, 2, 7, true),
                 mouth = Picture(4, 2, 8, true);
  WritePng("base.png", base);
  WritePng("eye.png", eye);
  WritePng("mouth.png", mouth);
  WriteText("aoi.json", R"({"kind": 2, "parts": [
      {"png": "base.png", "x": 0, "y": 0, "group": 0},
      {"png": "eye.png", "x": 2, "y": 1, "group": 1},
      {"png": "mouth.png", "x": 5, "y": 5, "group": 2}],
    "anims": [{"mode": 0, "entries": [0]}, {"mode": 1, "entries": [1]}, {"mode": 2, "entries": [2]}]})");
  ASSERT_EQ(Run({"pic", "encode", "--kind", "2", Path("aoi.json"), Path("aoi.abm")}), 0);
  ASSERT_EQ(Run({"pic", "decode", Path("aoi.abm"), Path("dec")}), 0);
  // The base comes back as the engine holds it: the animated groups' rectangles cleared.
  Bitmap32 cleared = base;
  // The eye is 3 x 2 at (2, 1), so it covers columns 2 to 4 of rows 1 and 2. With a base 12 wide,
  // its first pixel is index 1 * 12 + 2 = 14.
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 5; ++x) cleared.pixels[y * 12 + x] = 0;
  // The mouth is 4 x 2 at (5, 5): columns 5 to 8 of rows 5 and 6.
  for (int y = 5; y < 7; ++y)
    for (int x = 5; x < 9; ++x) cleared.pixels[y * 12 + x] = 0;
  EXPECT_EQ(ReadPng("dec/aoi.000.png").pixels, cleared.pixels);
  EXPECT_EQ(ReadPng("dec/aoi.001.png").pixels, eye.pixels);
  EXPECT_EQ(ReadPng("dec/aoi.002.png").pixels, mouth.pixels);
  EXPECT_FALSE(fs::exists(dir_ / "dec/aoi.003.png"));  // restore patches are not written
}

// A part of no pixels is valid in a kind-2 file; PNG has no empty picture, so it is not written.
TEST_F(PicTool, AnEmptyPartDecodesWithoutItsPicture) {
  const Bitmap32 base = Picture(4, 3, 9, false), eye = Picture(2, 1, 10, true);
  // The empty part stands between two real ones, so the test can see that skipping its picture
  // leaves a gap at 001 and does not renumber the eye.
  auto file = EncodeParts({{0, 0, 0, base}, {1, 1, 1, Bitmap32{0, 0, {}}}, {1, 1, 2, eye}}, {});
  ASSERT_TRUE(file) << file.error();
  std::ofstream(dir_ / "e.abm", std::ios::binary)
      .write(reinterpret_cast<const char*>(file->data()), file->size());
  ASSERT_EQ(Run({"pic", "decode", Path("e.abm"), Path("dec")}), 0);
  EXPECT_TRUE(fs::exists(dir_ / "dec/e.000.png"));
  EXPECT_FALSE(fs::exists(dir_ / "dec/e.001.png"));
  EXPECT_EQ(ReadPng("dec/e.002.png").pixels, eye.pixels) << "later parts keep their numbers";
}

TEST_F(PicTool, MaskFromAGreyPicture) {
  Bitmap32 grey{5, 2, {}};
  for (uint32_t v : {0u, 30u, 60u, 90u, 120u, 150u, 180u, 210u, 240u, 255u})
    grey.pixels.push_back(Px(v, v, v, 255));
  WritePng("grey.png", grey);
  ASSERT_EQ(Run({"pic", "encode", "--kind", "msk", Path("grey.png"), Path("m.msk")}), 0);
  auto bytes = Bytes("m.msk");
  // Two rows of 5 pixels take exactly 10 bytes after the header, so a mask's rows are not padded
  // to a multiple of four.
  ASSERT_EQ(bytes.size(), kBmpHeaderSize + 10);
  EXPECT_EQ(bytes[kBmpHeaderSize + 1], 30);
  // The last byte is the bottom right pixel and the second byte above is from the top row, so rows
  // are stored from the top down.
  EXPECT_EQ(bytes.back(), 255);
  ASSERT_EQ(Run({"pic", "decode", Path("m.msk"), Path("dec")}), 0);
  EXPECT_EQ(ReadPng("dec/m.png").pixels, grey.pixels);
  // A rule image is a plain 8-bit picture under a .msk name: decoded as the picture it is.
  ASSERT_EQ(Run({"pic", "encode", "--kind", "8", Path("grey.png"), Path("rule.msk")}), 0);
  ASSERT_EQ(Run({"pic", "decode", Path("rule.msk"), Path("dec")}), 0);
  EXPECT_EQ(ReadPng("dec/rule.png").pixels, grey.pixels);
}

TEST_F(PicTool, RefusalsFailTheCommand) {
  Bitmap32 many{20, 20, {}};
  // Blue takes the low eight bits of i and green the rest, which makes all 400 pixels different:
  // 255 gives (255, 0) and 256 gives (0, 1).
  for (uint32_t i = 0; i < 400; ++i) many.pixels.push_back(Px(i & 0xFF, i >> 8, 3, 255));
  WritePng("many.png", many);
  WriteText("bad.json", R"({"frames": ["f.png"], "anims": [{"mode": 0, "entries": [4]}]})");
  WritePng("f.png", Picture(2, 2, 1, false));
  std::vector<uint8_t> broken = EncodeRun32(Picture(4, 4, 1, true));
  // Losing the last 3 bytes leaves the start of the file intact, so the damage lies at the end of
  // the pixel data.
  broken.resize(broken.size() - 3);
  std::ofstream(dir_ / "broken.abm", std::ios::binary)
      .write(reinterpret_cast<const char*>(broken.data()), broken.size());
  EXPECT_NE(Run({"pic", "encode", "--kind", "8", Path("many.png"), Path("x.bmp")}), 0);  // 400 colours
  EXPECT_NE(Run({"pic", "encode", "--kind", "f8", Path("many.png"), Path("x.abm")}), 0);
  EXPECT_NE(Run({"pic", "encode", "--kind", "3", Path("bad.json"), Path("x.abm")}), 0);  // entry 4 of 1 frame
  EXPECT_NE(Run({"pic", "encode", "--kind", "7", Path("f.png"), Path("x.abm")}), 0);
  EXPECT_NE(Run({"pic", "decode", Path("broken.abm"), Path("dec")}), 0);
  // 68 bytes claiming 20039 x 25600 pixels once made the reader allocate and clear 2 GB.
  const std::vector<uint8_t> huge = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x4e, 0x47, 0x00, 0x00, 0x64, 0x00, 0x08, 0x06, 0x00, 0x00, 0x00, 0xbc, 0x2a, 0x3a, 0xd4, 0x00,
      0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x40, 0x05, 0x00, 0x00, 0x10, 0x00,
      0x01, 0x39, 0xbd, 0x8f, 0x65, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  auto refused = DecodePng(huge);
  ASSERT_FALSE(refused);
  // Comparing the whole message proves that the size check refused the picture, and not some later
  // decoding error.
  EXPECT_EQ(refused.error(), "PNG of 20039 x 25600 pixels is too large");
  EXPECT_FALSE(fs::exists(dir_ / "x.bmp"));
  EXPECT_FALSE(fs::exists(dir_ / "dec/broken.png"));
}

// Computes the CRC-32 that PNG chunks carry, bit by bit from the lowest. Bytes are read as
// unsigned char, since a negative char would also flip the upper 24 bits. For "IEND" the result is
// 0xAE426082.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Builds a chunk as length, type, data and CRC, with both numbers in big-endian order. The length
// counts the data alone, while the CRC covers type and data. An empty IEND takes 4 + 4 + 0 + 4 =
// 12 bytes.
std::string PngChunk(const std::string& type, const std::string& data) {
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return be32(static_cast<uint32_t>(data.size())) + type + data + be32(Crc32(type + data));
}

// A few bytes can declare a picture of 4 GB: refused from the header, before any allocation.
TEST_F(PicTool, APictureLargerThanTheGameLoadsIsRefusedFromItsHeader) {
  // The explicit length is needed because the data starts with a zero byte; without it the string
  // would be empty.
  const std::string ihdr{"\x00\x00\x7f\xff\x00\x00\x7f\xff\x08\x02\x00\x00\x00", 13};
  const std::string idat{"\x78\x9c\x03\x00\x00\x00\x00\x01", 8};
  const std::string png = std::string("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
                          PngChunk("IEND", "");
  // 8 bytes of signature, 25 for IHDR, 20 for IDAT and 12 for IEND.
  ASSERT_EQ(png.size(), 65u);
  WriteText("huge.png", png);
  for (const char* kind : {"24", "8", "32", "f8", "msk"}) {
    // Capturing starts before the command and ends with GetCapturedStderr, so each round must
    // reach both calls; that is why the checks between them are not fatal.
    testing::internal::CaptureStderr();
    EXPECT_NE(Run({"pic", "encode", "--kind", kind, Path("huge.png"), Path("x.bmp")}), 0) << kind;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("32767 x 32767, is larger than the game can load"),
              std::string::npos)
        << kind;
  }
  EXPECT_FALSE(fs::exists(dir_ / "x.bmp"));
}

// Every number of a description is range-checked before it is narrowed.
TEST_F(PicTool, DescriptionFieldsOutOfRangeAreRefused) {
  WritePng("p.png", Picture(4, 4, 2, true));
  struct Case {
    const char* kind;
    const char* json;
    const char* fragment;
  };
  // Some of these would look valid if narrowed first: mode 258 and group 256 become 2 and 0 in a
  // byte, and entry 65536 becomes 0 in 16 bits. -2147483649 is one below the smallest 32-bit
  // integer.
  const Case cases[] = {
      {"3", R"({"frames": ["p.png"], "anims": [{"mode": 258, "entries": [0]}]})", "anims[0] \"mode\""},
      {"3", R"({"frames": ["p.png"], "anims": [{"mode": -1}]})", "from 0 to 255, not -1"},
      {"3", R"({"frames": ["p.png"], "anims": [{"entries": [65536]}]})", "anims[0] entry"},
      {"3", R"({"frames": ["p.png"], "anims": [{"entries": [1e30]}]})", "not 1e+30"},
      {"3", R"({"kind": 1e30, "frames": ["p.png"]})", "\"kind\""},
      {"2", R"({"parts": [{"png": "p.png", "x": 1e30}]})", "parts[0] \"x\""},
      {"2", R"({"parts": [{"png": "p.png"}, {"png": "p.png", "y": -2147483649}]})", "parts[1] \"y\""},
      {"2", R"({"parts": [{"png": "p.png", "group": 256}]})", "parts[0] \"group\""},
      {"2", R"({"parts": [{"png": "p.png", "x": 2.5}]})", "a whole number"},
      {"2", R"({"parts": [{"png": "p.png", "x": "0"}]})", "a whole number"},
  };
  for (const Case& c : cases) {
    WriteText("d.json", c.json);
    testing::internal::CaptureStderr();
    EXPECT_NE(Run({"pic", "encode", "--kind", c.kind, Path("d.json"), Path("d.abm")}), 0) << c.json;
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
  }
  // All the cases share this output name, so one check covers them all.
  EXPECT_FALSE(fs::exists(dir_ / "d.abm"));
}

}  // namespace
}  // namespace nem
