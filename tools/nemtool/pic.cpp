// nemtool pic encode|decode: PNG pictures to every picture kind of the game and back.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "graphics/image_encode.h"
#include "graphics/image_format.h"
#include "graphics/image_png.h"
#include "nemtool/families.h"
#include "resource/huffman.h"

namespace nem::tool {

namespace {

namespace fs = std::filesystem;

// Converts PNG files to the game's picture files and back. Parsing fills EncodeOptions or
// DecodeOptions, and the subcommand's callback then hands them to RunEncode or RunDecode. Encoding
// picks its route by the kind asked for: kinds 1, 2 and 3 read a JSON description that names the
// PNG files, the other kinds take a single PNG. Decoding goes by the file's extension and header
// instead. Failures travel upwards as Result values until Report prints them and ends the run.
constexpr int kKindMask = -1;  // the .msk layout: header and one value per pixel

// Filled by CLI11 while it parses, so the values count only once the encode callback runs. The
// kind is kept as typed and is checked later by ParseKind.
struct EncodeOptions {
  std::string kind;
  bool cmp = false;
  // RunEncode passes this on for kinds 24 and 8 alone; with another kind the flag has no effect.
  bool top_down = false;
  std::string input, output;
};

struct DecodeOptions {
  std::string input, outdir;
};

// An empty file is no failure here: it gives an empty vector, and refusing it is left to whoever
// decodes the bytes.
Result<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path.string());
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return Fail("cannot read " + path.string());
  return bytes;
}

Result<void> WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
  if (path.has_parent_path()) {
    std::error_code ec;
    // The error code is not examined: if the folder is still missing, opening the file below fails
    // and that is what gets reported.
    fs::create_directories(path.parent_path(), ec);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test after it also catches a write that fails
  // only at the flush, as on a full disk.
  out.close();
  if (!out) return Fail("cannot write " + path.string());
  return {};
}

// Upper bound for the x and y of a part in a description. It fits int32_t, so the casts in
// EncodeDescribed lose nothing.
constexpr int64_t kMaxPictureSide = 32767;

// An input picture is refused, before its pixels are allocated, when the game could not load a
// picture of its size: every kind is decoded to 4 bytes a pixel, at most kMaxDecodedBytes.
Result<Bitmap32> LoadPng(const fs::path& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return Fail(bytes.error());
  auto picture = DecodePng(*bytes, kMaxDecodedBytes / 4);
  if (!picture) return Fail(path.string() + ": " + picture.error());
  return picture;
}

Result<void> SavePng(const fs::path& path, const Bitmap32& picture) {
  auto png = EncodePng(picture);
  if (!png) return Fail(path.string() + ": " + png.error());
  return WriteBytes(path, *png);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Returns int and not uint8_t because kKindMask is negative. Case is ignored, so F8, 0xF8 and MSK
// are accepted too, while the error quotes the text as it was typed.
Result<int> ParseKind(const std::string& text) {
  const std::string k = Lower(text);
  if (k == "24") return kKindPlain24;
  if (k == "8") return kKindPlain8;
  if (k == "32") return kKindRun32;
  if (k == "248" || k == "f8" || k == "0xf8") return kKindRun8;
  if (k == "1") return kKindOpaqueBase;
  if (k == "2") return kKindParts;
  if (k == "3") return kKindFrames;
  if (k == "msk") return kKindMask;
  return Fail("unknown picture kind '" + text + "' (24, 8, 32, f8, 1, 2, 3 or msk)");
}

// Mask values of a grey picture; a coloured one is turned grey by its luminance.
std::vector<uint8_t> MaskValues(const Bitmap32& picture) {
  std::vector<uint8_t> values;
  values.reserve(picture.pixels.size());
  for (uint32_t p : picture.pixels) {
    // A pixel holds blue in its lowest byte, then green, then red; the top byte is ignored. The
    // weights add up to 1000 and the 500 rounds to nearest, so the result stays within 255: pure
    // red gives (299 * 255 + 500) / 1000 = 76. Equal channels skip the formula and keep their
    // exact value.
    unsigned b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    values.push_back(r == g && g == b ? static_cast<uint8_t>(r)
                                      : static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000));
  }
  return values;
}

// A whole number of a description within low ... high. A JSON number can be anything (1e30,
// -5, 2.5); a cast of it to a narrower type would wrap or be undefined, so it is checked first.
Result<int64_t> WholeNumber(const nlohmann::json& value, const std::string& what, int64_t low, int64_t high) {
  const auto refuse = [&] {
    return Fail(what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not " + value.dump());
  };
  // Unsigned values come first because one above the int64_t range would wrap in the signed read
  // further down. Only high is compared here, which is enough while low is 0, as in the calls of
  // this file; high must not be negative, or its cast would become huge.
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(high)) return refuse();
    return static_cast<int64_t>(v);
  }
  // A number written with a fraction or an exponent is stored as floating point, so even 2.0 is
  // refused here.
  if (!value.is_number_integer()) return refuse();
  const int64_t v = value.get<int64_t>();
  if (v < low || v > high) return refuse();
  return v;
}

// The field `key` of `object` as WholeNumber, or `fallback` when it is absent.
Result<int64_t> Field(const nlohmann::json& object, const char* key, const std::string& where, int64_t low,
                      int64_t high, int64_t fallback) {
  // contains() answers false for anything that is not an object, so without this test a stray
  // number or string would pass for an object with the key absent.
  if (!object.is_object()) return Fail(where + " must be an object");
  if (!object.contains(key)) return fallback;
  return WholeNumber(object.at(key), where + " \"" + key + "\"", low, high);
}

// Without "anims" the list is empty, and a record without "entries" has none. The caller must have
// made sure that j is an object. JSON type errors are thrown, not returned, and end in the catch
// of EncodeDescribed.
Result<std::vector<AnimRecordSpec>> ReadAnims(const nlohmann::json& j) {
  std::vector<AnimRecordSpec> records;
  if (!j.contains("anims")) return records;
  for (const auto& a : j.at("anims")) {
    // Each finished element adds one record, so the size is also the index of the element being
    // read.
    const std::string where = "anims[" + std::to_string(records.size()) + "]";
    AnimRecordSpec r;
    auto mode = Field(a, "mode", where, 0, 0xFF, 0);
    if (!mode) return Fail(mode.error());
    r.mode = static_cast<uint8_t>(*mode);
    for (const auto& e : a.value("entries", nlohmann::json::array())) {
      auto entry = WholeNumber(e, where + " entry", 0, 0xFFFF);
      if (!entry) return Fail(entry.error());
      r.entries.push_back(static_cast<uint16_t>(*entry));
    }
    records.push_back(std::move(r));
  }
  return records;
}

// Kinds 1, 2 and 3 from a JSON description (see docs/pictures.md).
Result<std::vector<uint8_t>> EncodeDescribed(int kind, const fs::path& input) {
  auto text = ReadBytes(input);
  if (!text) return Fail(text.error());
  // PNG names are resolved against the folder of the description, not the current directory; an
  // absolute name replaces the folder.
  const fs::path folder = input.parent_path();
  try {
    const auto j = nlohmann::json::parse(text->begin(), text->end());
    // The description may leave out its kind, and then the one from the command line holds. If it
    // gives one, the two must agree: --kind 2 with "kind": 3 is refused.
    auto described = Field(j, "kind", "the description", 0, 0xFF, kind);
    if (!described) return Fail(input.string() + ": " + described.error());
    if (*described != kind)
      return Fail(input.string() + " describes kind " + std::to_string(*described) + ", not " +
                  std::to_string(kind));
    auto records = ReadAnims(j);
    if (!records) return Fail(input.string() + ": " + records.error());
    if (kind == kKindParts) {
      std::vector<PartSpec> parts;
      for (const auto& p : j.at("parts")) {
        const std::string where = "parts[" + std::to_string(parts.size()) + "]";
        auto x = Field(p, "x", where, 0, kMaxPictureSide, 0);
        auto y = Field(p, "y", where, 0, kMaxPictureSide, 0);
        auto group = Field(p, "group", where, 0, 0xFF, 0);
        // All three results are tested before any is dereferenced below, so the first bad field in
        // the order x, y, group is the one reported.
        for (const auto* field : {&x, &y, &group})
          if (!*field) return Fail(input.string() + ": " + field->error());
        // A missing or non-string "png" throws, and the catch at the end turns it into an error
        // that names the description.
        auto picture = LoadPng(folder / p.at("png").get<std::string>());
        if (!picture) return Fail(picture.error());
        parts.push_back({static_cast<int32_t>(*x), static_cast<int32_t>(*y), static_cast<uint8_t>(*group),
                         std::move(*picture)});
      }
      return EncodeParts(parts, *records);
    }
    // Kinds 1 and 3 share this path: both list plain PNG names under "frames", and the kind passed
    // to EncodeFrames tells them apart.
    std::vector<Bitmap32> frames;
    for (const auto& f : j.at("frames")) {
      auto picture = LoadPng(folder / f.get<std::string>());
      if (!picture) return Fail(picture.error());
      frames.push_back(std::move(*picture));
    }
    return EncodeFrames(static_cast<uint8_t>(kind), frames, *records);
  } catch (const nlohmann::json::exception& e) {
    return Fail(input.string() + ": " + e.what());
  }
}

Result<void> RunEncode(const EncodeOptions& o) {
  auto kind = ParseKind(o.kind);
  if (!kind) return Fail(kind.error());
  // Only a starting value, as a Result needs some content; each branch below replaces it or
  // returns.
  Result<std::vector<uint8_t>> file = Fail("");
  if (*kind == kKindOpaqueBase || *kind == kKindParts || *kind == kKindFrames) {
    file = EncodeDescribed(*kind, o.input);
  } else {
    auto picture = LoadPng(o.input);
    if (!picture) return Fail(picture.error());
    switch (*kind) {
      case kKindPlain24:
        file = EncodePlain24(*picture, o.top_down);
        break;
      case kKindPlain8:
        file = EncodePlain8(*picture, o.top_down);
        break;
      case kKindRun32:
        file = EncodeRun32(*picture);
        break;
      case kKindRun8:
        file = EncodeRun8(*picture);
        break;
      // Only kKindMask is left here, since ParseKind returns no other value. A kind added there
      // needs its own case, or it would be written as a mask.
      default:
        file = EncodeMask(picture->width, picture->height, MaskValues(*picture));
        break;
    }
  }
  if (!file) return Fail(o.input + ": " + file.error());
  // The limit applies to the plain file, so it is tested before Huffman coding changes the size.
  if (file->size() > kSharedBufferSize)
    return Fail(o.input + ": the picture file would exceed the game's limit");
  if (o.cmp) *file = HuffmanEncode(*file);
  return WriteBytes(o.output, *file);
}

Result<void> RunDecode(const DecodeOptions& o) {
  auto bytes = ReadBytes(o.input);
  if (!bytes) return Fail(bytes.error());
  const fs::path input(o.input);
  const std::string extension = Lower(input.extension().string());
  const std::string name = input.stem().string();
  const fs::path outdir(o.outdir);
  std::error_code ec;
  fs::create_directories(outdir, ec);
  // The extension alone decides whether the bytes are unpacked. From here on they are the plain
  // file, whichever way they were stored.
  if (extension == ".cmp") {
    auto plain = HuffmanDecodeAll(*bytes);
    if (!plain) return Fail(o.input + ": " + plain.error());
    *bytes = std::move(*plain);
  }
  // A .msk name holds either a mask (values right after the header) or, for rule images, a
  // plain 8-bit picture with its palette.
  auto looks_like_picture = [](std::span<const uint8_t> file) {
    auto header = ReadPictureHeader(file);
    return header && header->kind == kKindPlain8 && header->data_offset >= kBmpHeaderSize + kPaletteBytes &&
           ParsePicture(file).has_value();
  };
  if (extension == ".msk" && !looks_like_picture(*bytes)) {
    // Must come before the subtraction below: the sizes are unsigned, so a shorter file would wrap
    // to a huge remainder and pass the count test.
    if (bytes->size() < kBmpHeaderSize) return Fail(o.input + ": the mask header is incomplete");
    auto header = ReadPictureHeader(*bytes);
    if (!header) return Fail(o.input + ": " + header.error());
    const size_t count = static_cast<size_t>(header->width) * header->height;
    if (bytes->size() - kBmpHeaderSize < count)
      return Fail(o.input + ": the mask holds fewer values than its size");
    Bitmap32 grey{header->width, header->height, {}};
    grey.pixels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t v = (*bytes)[kBmpHeaderSize + i];
      // The value is repeated in blue, green and red with the top byte full: 0x80 becomes
      // 0xFF808080. MaskValues turns such a pixel back into 0x80.
      grey.pixels.push_back(v | v << 8 | v << 16 | 0xFF000000u);
    }
    std::cout << name << ": mask, " << header->width << "x" << header->height << "\n";
    return SavePng(outdir / (name + ".png"), grey);
  }
  auto d = DecodePicture(*bytes);
  if (!d) return Fail(o.input + ": " + d.error());
  if (!IsKnownKind(d->kind))
    return Fail(o.input + ": picture kind " + std::to_string(d->kind) + " is not known");
  std::vector<Bitmap32> pictures;
  // Parts have sizes of their own, so each picture takes its width and height from part_info and
  // its pixels from the entry of parts with the same index.
  if (d->kind == kKindParts) {
    for (size_t k = 0; k < d->part_info.size(); ++k)
      pictures.push_back({d->part_info[k].width, d->part_info[k].height, d->parts[k]});
  } else {
    const size_t frames = d->kind == kKindOpaqueBase || d->kind == kKindFrames ? d->frames : 1;
    // Frames lie one after another in a single pixel array, all of the same size. At 640x480 a
    // frame takes 307200 pixels, so frame 2 runs from 614400 up to 921600.
    const size_t pixels = static_cast<size_t>(d->width) * d->height;
    for (size_t k = 0; k < frames; ++k)
      pictures.push_back(
          {d->width, d->height,
           std::vector<uint32_t>(d->pixels.begin() + k * pixels, d->pixels.begin() + (k + 1) * pixels)});
  }
  const bool single = !IsMultiFrameKind(d->kind);
  size_t empty = 0;
  for (size_t k = 0; k < pictures.size(); ++k) {
    // A part of no pixels is valid (it draws nothing), but a PNG cannot be empty: it is left out
    // and the later parts keep their numbers.
    if (pictures[k].width == 0 || pictures[k].height == 0) {
      ++empty;
      continue;
    }
    char suffix[32];
    // Pads to at least three digits: picture 7 becomes .007 and picture 1000 becomes .1000. The
    // buffer has room for the longest size_t.
    std::snprintf(suffix, sizeof suffix, ".%03zu", k);
    auto ok = SavePng(outdir / (name + (single ? "" : suffix) + ".png"), pictures[k]);
    // The first failure ends the loop; pictures written before it stay on disk.
    if (!ok) return ok;
  }
  std::cout << name << ": kind " << int(d->kind) << ", " << d->width << "x" << d->height;
  if (!single)
    std::cout << ", " << d->frames << (d->kind == kKindParts ? " parts, " : " frames, ") << d->groups
              << " groups";
  if (empty > 0) std::cout << " (" << empty << " empty, not written)";
  std::cout << "\n";
  return {};
}

// Runs inside a callback of app.parse, so the way out is an exception. CLI::RuntimeError is a
// ParseError: main catches it there and exits with 1, and CLI11 prints nothing more for it.
void Report(const Result<void>& result) {
  if (result) return;
  std::cerr << "nemtool pic: " << result.error() << "\n";
  throw CLI::RuntimeError(1);
}

}  // namespace

void AddPicCommands(CLI::App& app) {
  CLI::App* pic = app.add_subcommand("pic", "Picture files: PNG to .bmp/.abm/.msk and back");
  pic->require_subcommand(1);

  // Parsing happens after this function has returned, while the options still refer to these
  // fields. The callback's copy of the pointer keeps them alive as long as the app.
  auto encode = std::make_shared<EncodeOptions>();
  CLI::App* enc = pic->add_subcommand(
      "encode",
      "Write a picture file from a PNG (kinds 24, 8, 32, f8, msk) or a JSON description (kinds 1, 2, 3)");
  enc->add_option("--kind", encode->kind, "Picture kind: 24, 8, 32, f8, 1, 2, 3 or msk")->required();
  enc->add_flag("--cmp", encode->cmp, "Huffman-code the result (.cmp)");
  enc->add_flag("--top-down", encode->top_down, "Store the rows of kinds 24 and 8 top-down");
  enc->add_option("input", encode->input, "PNG picture or JSON description")->required();
  enc->add_option("output", encode->output, "Picture file to write")->required();
  enc->callback([encode] { Report(RunEncode(*encode)); });

  auto decode = std::make_shared<DecodeOptions>();
  CLI::App* dec =
      pic->add_subcommand("decode", "Write the pictures of a .bmp/.abm/.cmp/.msk file as PNG files");
  dec->add_option("file", decode->input, "Picture file")->required();
  dec->add_option("outdir", decode->outdir, "Folder for NAME.png or NAME.000.png, NAME.001.png, ...")
      ->required();
  dec->callback([decode] { Report(RunDecode(*decode)); });
}

}  // namespace nem::tool
