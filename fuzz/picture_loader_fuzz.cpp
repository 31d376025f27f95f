// The picture loader on picture files of any bytes, found the ways the engine finds them: the
// candidate names of a picture name, loose files before the archive, .cmp members unpacked
// through the second buffer, rule and button loads, 8-bit pictures expanded, a second load into
// the same record (its storage is reused when kind and size agree), the overlay, and the
// decoders into animation buffers and run pictures.
//
// Input: a mode byte, a purpose byte, the picture name up to a line break, the first file's
// length (16 bits), the first file, then the second file. Mode bits 0-2: where the file lies
// (see Place), 3: expand 8-bit pictures, 4: apply the colour filter, 5: load the second file
// into the same record afterwards, 6: export the picture afterwards (a slow path of its own, so
// only half of the inputs take it). The purpose byte picks an ordinary, sprite or button load.
// Every file an input puts is gone again when it ends: an input frees what it allocates, so
// libFuzzer does not take each one for a possible leak and rerun it under the leak checker.
// Rule loads have their own target (rule_picture_fuzz): a rule image is always a whole screen, so
// one costs as much as a hundred small loads and would take most of this target's time.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "fuzz_support.h"
#include "graphics/image_loader.h"
#include "resource/huffman.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace {

using nem::fuzz::Check;

enum Place { kLooseAbm, kLooseBmp, kLooseCmp, kMemberBmp, kMember, kMemberCmpEncoded, kOverlay, kDecoders };
constexpr int kPurposes[] = {0, 1, 3};

struct Engine {
  nem::fuzz::FuzzPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
  Engine() { nem.resources.InitPaths(platform.ProgramPath()); }
};

// What a loaded record must look like, whatever the file said.
void CheckRecord(const nem::ImageRecord& r, std::string_view name) {
  Check(r.name == name);
  Check(r.width > 0 && r.height > 0);
  const size_t pixels = static_cast<size_t>(r.width) * r.height;
  switch (r.kind) {
    case 8:
    case -8:
      Check(r.indices.size() == pixels && r.alpha.size() == pixels && r.palette.size() == nem::kPaletteBytes);
      break;
    case 24:
    case 32:
      Check(r.pixels.size() == pixels);
      break;
    case 1:
    case 3:
      Check(r.frame_count > 0 && r.pixels.size() == pixels * r.frame_count);
      break;
    case 2:
      Check(r.groups.size() == r.group_count);
      break;
    default:
      break;
  }
}

// Puts `file` where the mode says, under the name the loader will try.
void PutFile(nem::fuzz::MemoryFiles& files, int place, const std::string& name,
             std::span<const uint8_t> file) {
  const bool dotted = name.find('.') != std::string::npos;
  auto with = [&](const char* ext) { return dotted ? name : name + ext; };
  auto bytes = [&] { return std::vector<uint8_t>(file.begin(), file.end()); };
  switch (place) {
    case kLooseAbm:
    case kOverlay:
      files.Put("/game/GRP/" + with(".abm"), file);
      break;
    case kLooseBmp:
      files.Put("/game/GRP/" + with(".bmp"), file);
      break;
    case kLooseCmp:
      files.Put("/game/GRP/" + with(".cmp"), file);
      break;
    case kMemberBmp:
      files.Put("/game/GRP.AOS", nem::fuzz::BuildArchive({{with(".bmp"), bytes()}}));
      break;
    case kMember:
      files.Put("/game/GRP.AOS", nem::fuzz::BuildArchive({{with(".abm"), bytes()}}));
      break;
    case kMemberCmpEncoded:
      files.Put("/game/GRP.AOS", nem::fuzz::BuildArchive({{with(".cmp"), nem::HuffmanEncode(file)}}));
      break;
    default:
      break;
  }
}

void Decoders(nem::ImageLoader& images, std::span<const uint8_t> file) {
  nem::AnimBuffer anim;
  std::vector<uint8_t> bytes(file.begin(), file.end());
  if (images.DecodeToAnimBuffer(anim, bytes) == 1 && anim.kind != nem::kKindParts &&
      nem::IsKnownKind(anim.kind))
    Check(anim.pixels.size() == static_cast<size_t>(anim.width) * anim.height);
  nem::Bitmap32 small{16, 16, std::vector<uint32_t>(256)};
  images.DecodeRunImage(file, small);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  nem::fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  const int place = mode & 7;
  const int expand8 = mode >> 3 & 1, filter = mode >> 4 & 1;
  const bool twice = mode >> 5 & 1, export_too = mode >> 6 & 1;
  const int purpose = kPurposes[in.Byte() % 3];
  std::string name = in.Line(40);
  auto first = in.Take(in.U16());
  auto second = in.Rest();

  nem::fuzz::MemoryFiles& files = engine.platform.memory();
  nem::ImageLoader& images = engine.nem.images;
  files.Clear();
  int filtered = 0;
  images.color_filter = [&](nem::ImageRecord&) { ++filtered; };

  if (place == kDecoders) {
    Decoders(images, first);
    Decoders(images, second);
    images.color_filter = nullptr;
    return 0;
  }
  nem::ImageRecord record;
  for (std::span<const uint8_t> file : {first, second}) {
    // A 54-byte header may ask for a picture of up to 236 MB, which the loader allocates and
    // clears before it finds the data missing. Pictures of more than 4 M pixels are left out:
    // they reach no code that a smaller one does not, and each would cost a second.
    if (auto header = nem::ReadPictureHeader(file);
        header && static_cast<uint64_t>(header->width) * header->height > (uint64_t{1} << 22))
      break;
    files.Clear();
    PutFile(files, place, name, file);
    engine.nem.resources.OpenArchives();
    if (place == kOverlay) {
      auto overlay = images.LoadOverlayPicture(name);
      if (overlay) Check(overlay->pixels.size() == static_cast<size_t>(overlay->width) * overlay->height);
    } else {
      const bool loaded = images.LoadImageByName(record, name, purpose,
                                                 engine.nem.resources.archive(nem::kArcGrp), filter, expand8);
      if (loaded) CheckRecord(record, name);
      if (loaded && filter) Check(filtered > 0);
      if (export_too) images.ExportImageFile(name, engine.nem.resources.archive(nem::kArcGrp));
    }
    engine.nem.resources.CloseArchives();
    if (!twice) break;
  }
  images.color_filter = nullptr;  // it counts into this call's frame
  files.Clear();
  return 0;
}
