// Runs the demo picture generator and checks what it writes: the documented set of files with
// their sizes, a few known pixel values, consistent descriptions of the animated pictures, and the
// same bytes on every run.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Png {
  int w = 0, h = 0, channels = 0;
  std::vector<uint8_t> px;
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * channels]; }
};

Png ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return out;
  }
  out.w = int(image.width), out.h = int(image.height);
  out.channels =
      (image.format & PNG_FORMAT_FLAG_COLOR ? 3 : 1) + (image.format & PNG_FORMAT_FLAG_ALPHA ? 1 : 0);
  out.px.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr);
  return out;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int RunGenerator(const fs::path& dir, const std::string& names = "") {
  std::string cmd = "'" NEM_BINARY_DIR "/bin/gen_pictures' '" + dir.string() + "' " + names;
  return std::system(cmd.c_str());
}

// Each test draws only the pictures it looks at (ctest runs every test in its own process).
class GenPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / ("nem_gen_pictures_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Generate(const std::string& names = "") { return RunGenerator(dir_, names); }
  fs::path dir_;
};

TEST_F(GenPictures, WritesTheDocumentedFilesWithTheirSizes) {
  ASSERT_EQ(Generate(), 0);
  struct Expected {
    int w, h, channels;
  };
  // Opaque pictures are RGB, pictures with alpha RGBA, rule images grey.
  std::map<std::string, Expected> expected = {
      {"bg_sky", {1280, 720, 3}},
      {"bg_room", {1280, 720, 3}},
      {"bg_street", {1280, 720, 3}},
      {"bg_field", {1024, 720, 3}},
      {"ev_fireworks", {1280, 720, 3}},
      {"title_bg", {1280, 720, 3}},
      {"aa_aoi.base", {400, 640, 4}},
      {"aa_aoi.eye_open", {108, 56, 4}},
      {"aa_aoi.eye_half", {108, 56, 4}},
      {"aa_aoi.eye_closed", {108, 56, 4}},
      {"aa_aoi.mouth_half", {36, 26, 4}},
      {"aa_aoi.mouth_open", {36, 26, 4}},
      {"aa_aoi.mouth_small", {36, 26, 4}},
      {"rule_wipe", {1280, 720, 1}},
      {"rule_radial", {1280, 720, 1}},
      {"rule_blinds", {1280, 720, 1}},
      {"rule_flower", {640, 360, 1}},
      {"ov_light", {1280, 720, 4}},
      {"ov_mist", {1024, 720, 4}},
      {"gauge_frame", {440, 40, 4}},
      {"msgwnd", {1200, 210, 4}},
      {"namewnd1", {304, 96, 3}},
      {"prompt_page", {48, 192, 4}},
      {"prompt_line", {32, 128, 4}},
      {"choice_bar", {760, 156, 4}},
      {"namecell1", {304, 96, 3}},
      {"msgcell1", {32, 32, 3}},            {"wbtn_log", {100, 96, 4}},
      {"wbtn_auto", {100, 96, 4}},          {"wbtn_skip", {100, 96, 4}},
      {"qload_yn", {1016, 552, 4}},         {"end_yn", {1016, 552, 4}},
      {"title_yn", {1016, 552, 4}},         {"cfini_yn", {1016, 552, 4}},
      {"ld_logo", {1280, 720, 3}},          {"ld_logo2", {1280, 720, 3}},
      {"cfm_bk0", {1280, 720, 3}},          {"cfm_bk1", {1280, 720, 3}},
      {"cfm_cp", {584, 384, 4}},            {"msgwnd1", {1280, 288, 4}},
      {"bgmm_bk", {1280, 720, 3}},          {"bgmm_cp", {712, 168, 4}},
      {"bgmm000", {960, 600, 4}},           {"endm_bk", {1280, 720, 3}},
  };
  // The save and load screen's pictures and the window's save and load buttons.
  for (const char* face : {"save", "load"}) {
    expected[std::string(face) + "_bk"] = {1280, 720, 3};
    expected[std::string(face) + "_cp"] = {680, 312, 4};
    expected[std::string(face) + "_yn"] = {1016, 552, 4};
    expected[std::string("wbtn_") + face] = {100, 96, 4};
  }
  for (int f = 0; f < 5; ++f) expected["chr_ren." + std::to_string(f)] = {400, 620, 4};
  for (const char* b : {"wbtn_qsave", "wbtn_qload"}) expected[b] = {100, 96, 4};
  expected["bg_memory"] = {1280, 720, 3};
  expected["obj_cat"] = {160, 150, 4};
  expected["obj_lantern.0"] = {220, 300, 3};  // the opaque base of kind 1
  for (int f = 1; f < 4; ++f) expected["obj_lantern." + std::to_string(f)] = {220, 300, 4};
  for (const char* b : {"start", "load", "gallery", "recollect", "music", "endings", "settings", "quit"})
    expected[std::string("btn_") + b] = {300, 168, 4};
  // The status screen and its window button.
  expected["sti_bk00"] = expected["sti_bk01"] = {1280, 720, 3};
  expected["sti_cp"] = {1664, 456, 4};
  expected["k_dwn00"] = {1280, 720, 1};
  for (int f = 0; f < 12; ++f) expected["eff101a." + std::to_string(f)] = {352, 400, 4};
  expected["wbtn_stigma"] = {100, 96, 4};
  // The gallery and the recollection.
  for (const char* p :
       {"cg_sky", "cg_street1", "cg_street2", "cg_street3", "cg_field", "cgm_bk0", "cgm_bk1", "hm_bk0"})
    expected[p] = {1280, 720, 3};
  expected["cg_fireworks"] = {1280, 1440, 3};
  for (int n = 1; n <= 10; ++n)
    expected[(n < 10 ? "cg_card0" : "cg_card") + std::to_string(n)] = {1280, 720, 3};
  for (const char* p : {"cgm000", "cgm100", "cgm101", "hm000"}) expected[p] = {768, 432, 3};
  expected["cgm_cp"] = expected["hm_cp"] = {696, 528, 4};
  expected["cgm_no"] = expected["hm_no"] = {256, 144, 4};

  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().extension() != ".png") continue;
    std::string name = entry.path().stem().string();
    seen.insert(name);
    auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << "undocumented picture " << name;
      continue;
    }
    Png png = ReadPng(entry.path());
    EXPECT_EQ(png.w, it->second.w) << name;
    EXPECT_EQ(png.h, it->second.h) << name;
    EXPECT_EQ(png.channels, it->second.channels) << name;
  }
  for (const auto& [name, size] : expected) EXPECT_TRUE(seen.count(name)) << "missing " << name;
  // Fully transparent pixels carry no colour, so the alpha-run coding can write them as one run.
  Png base = ReadPng(dir_ / "aa_aoi.base.png");
  EXPECT_EQ(base.At(0, 0)[3], 0);
  EXPECT_EQ(base.At(0, 0)[0] | base.At(0, 0)[1] | base.At(0, 0)[2], 0);
}

TEST_F(GenPictures, KnownPixels) {
  ASSERT_EQ(Generate("bg_sky rule_wipe rule_blinds"), 0);
  // The top of the sky is the gradient's first colour #2B5FB3, give or take the dither.
  Png sky = ReadPng(dir_ / "bg_sky.png");
  ASSERT_EQ(sky.channels, 3);
  for (auto [x, y] : {std::pair{2, 2}, std::pair{300, 5}}) {
    const uint8_t* p = sky.At(x, y);
    EXPECT_NEAR(p[0], 0x2B, 2) << x;
    EXPECT_NEAR(p[1], 0x5F, 2) << x;
    EXPECT_NEAR(p[2], 0xB3, 2) << x;
  }
  // The wipe rule is exact: column x holds round(x * 255 / 1279), the darkest changing first.
  Png wipe = ReadPng(dir_ / "rule_wipe.png");
  for (auto [x, v] : {std::pair{0, 0}, std::pair{640, 128}, std::pair{1279, 255}})
    for (int y : {0, 719}) EXPECT_EQ(*wipe.At(x, y), v) << x << "," << y;
  // Blinds: every band of 45 rows runs from 0 to 255.
  Png blinds = ReadPng(dir_ / "rule_blinds.png");
  EXPECT_EQ(*blinds.At(10, 0), 0);
  EXPECT_EQ(*blinds.At(10, 44), 255);
  EXPECT_EQ(*blinds.At(10, 45), 0);
}

TEST_F(GenPictures, PalettisedPicturesHaveAtMost256Colours) {
  ASSERT_EQ(Generate("bg_memory obj_cat"), 0);
  for (const char* name : {"bg_memory.png", "obj_cat.png"}) {
    Png png = ReadPng(dir_ / name);
    std::set<uint32_t> colours;
    for (int y = 0; y < png.h; ++y)
      for (int x = 0; x < png.w; ++x) {
        const uint8_t* p = png.At(x, y);
        colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    EXPECT_LE(colours.size(), 256u) << name;
  }
}

TEST_F(GenPictures, DescriptionsOfAnimatedPicturesAreConsistent) {
  ASSERT_EQ(Generate("aa_aoi chr_ren obj_lantern"), 0);
  auto aoi = nlohmann::json::parse(ReadBytes(dir_ / "aa_aoi.json"));
  EXPECT_EQ(aoi["kind"], 2);
  const auto& parts = aoi["parts"];
  ASSERT_EQ(parts.size(), 7u);
  Png base = ReadPng(dir_ / parts[0]["png"].get<std::string>());
  EXPECT_EQ(parts[0]["x"], 0);
  EXPECT_EQ(parts[0]["y"], 0);
  // Every part lies inside the base, and groups are runs of equal group bytes 0, 1, 2.
  int groups = 1;
  for (size_t i = 0; i < parts.size(); ++i) {
    Png part = ReadPng(dir_ / parts[i]["png"].get<std::string>());
    int x = parts[i]["x"], y = parts[i]["y"];
    EXPECT_LE(x + part.w, base.w) << i;
    EXPECT_LE(y + part.h, base.h) << i;
    if (i > 0 && parts[i]["group"] != parts[i - 1]["group"]) ++groups;
  }
  const auto& anims = aoi["anims"];
  ASSERT_EQ(int(anims.size()), groups);
  EXPECT_EQ(anims[1]["mode"], 1);  // the eyes blink
  EXPECT_EQ(anims[2]["mode"], 2);  // the mouth follows the voice
  for (const auto& a : anims)
    for (int e : a["entries"]) EXPECT_LT(e, int(parts.size()));
  // A blink starts from the open eye, which must equal the base under the eye rectangle.
  Png open = ReadPng(dir_ / parts[int(anims[1]["entries"][0])]["png"].get<std::string>());
  int ex = parts[1]["x"], ey = parts[1]["y"];
  for (int y = 0; y < open.h; y += 7)
    for (int x = 0; x < open.w; x += 7)
      ASSERT_EQ(std::memcmp(open.At(x, y), base.At(ex + x, ey + y), 4), 0) << x << "," << y;

  for (auto [file, kind] : {std::pair{"chr_ren.json", 3}, std::pair{"obj_lantern.json", 1}}) {
    auto frames = nlohmann::json::parse(ReadBytes(dir_ / file));
    EXPECT_EQ(frames["kind"], kind);
    for (const auto& a : frames["anims"])
      for (int e : a["entries"]) EXPECT_LT(e, int(frames["frames"].size())) << file;
  }
}

TEST_F(GenPictures, SameBytesEveryRun) {
  ASSERT_EQ(Generate("bg_sky title_bg aa_aoi btn_title"), 0);
  fs::path again = dir_.string() + "_again";
  // A subset that uses noise, dither, text, parts and several threads.
  ASSERT_EQ(RunGenerator(again, "bg_sky title_bg aa_aoi btn_title"), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(again)) {
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(dir_ / entry.path().filename())) << entry.path().filename();
    ++compared;
  }
  EXPECT_GT(compared, 10);
  fs::remove_all(again);
}

TEST(GenPicturesCli, RejectsUnknownNamesAndMissingArguments) {
  fs::path dir = fs::temp_directory_path() / ("nem_gen_pictures_cli_" + std::to_string(::getpid()));
  EXPECT_NE(RunGenerator(dir, "no_such_picture 2>/dev/null"), 0);
  EXPECT_NE(std::system("'" NEM_BINARY_DIR "/bin/gen_pictures' 2>/dev/null"), 0);
  fs::remove_all(dir);
}

}  // namespace
