/*
 * Finds picture files by name, loose or in an archive, and decodes them into image records,
 * animation buffers and overlay bitmaps. A named load goes from a list of candidate file names
 * through the shared buffers to ParsePicture, whose checked layout then drives FillRecord. The
 * bytes ReadCandidates hands on lie in the one shared file buffer, so they must be used up before
 * the next read or before the buffers are freed. Overlay pictures and animation buffers work from
 * byte vectors of their own and leave the shared buffers alone.
 */
#include "graphics/image_loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "resource/arc.h"
#include "resource/huffman.h"
#include "resource/resources.h"

namespace nem {

namespace {

const char kOpenError[] = "ファイルオープンエラー";
const char kReadError[] = "ファイルリードエラー";
const char kBadSpec[] = "不正なグラフィック指定：";

// The result has one entry per extension even for a dotted name, which is then simply repeated:
// "bg01" gives bg01.abm, bg01.bmp, bg01.cmp, while "bg01.bmp" gives itself three times. Callers
// rely on the position in this list, not on the extension, to know which entry is coded.
std::vector<std::string> Candidates(std::string_view name, std::initializer_list<const char*> extensions) {
  std::vector<std::string> out;
  bool dotted = name.find('.') != std::string_view::npos;
  for (const char* ext : extensions) out.push_back(dotted ? std::string(name) : std::string(name) + ext);
  return out;
}

// The last component of a name that may carry folders ("\" or "/"). Names are Shift-JIS, whose
// second byte of a character may be 0x5C: such a byte belongs to its character, not a separator.
std::string_view FileTextOf(std::string_view name) {
  size_t after = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // Skipping the second byte keeps it from the separator test. For the bytes 95 5C 61 the loop
    // goes from index 0 straight to 2, so `after` stays 0 and the whole name is returned. A lead
    // byte that ends the name has no partner and is passed over like a plain character.
    if (IsSjisLead(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
      ++i;
    } else if (name[i] == '\\' || name[i] == '/') {
      after = i + 1;
    }
  }
  return name.substr(after);
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// Sizes `block` to `count` zero elements unless it may be kept as it is.
template <class T>
void SetUpBlock(std::vector<T>& block, size_t count, bool reuse) {
  // A kept block still holds the previous picture until the decoder overwrites it. The size is
  // compared even when reuse is allowed, because a block of unknown kind is sized by its file and
  // can differ at equal width and height.
  if (reuse && block.size() == count) return;
  block.assign(count, T{});
}

}  // namespace

ImageLoader::ImageLoader(Graphics& g) : g_(g) {}
ImageLoader::~ImageLoader() = default;

// May be called before each read: a buffer that exists is kept, and after a failure the next call
// tries only for the one still absent. Each buffer takes 235,931,648 bytes of address space.
bool ImageLoader::AllocateBuffers() {
  // calloc of this size maps fresh zero pages: only the pages a picture touches cost memory.
  if (!file_buffer_) file_buffer_.reset(static_cast<uint8_t*>(std::calloc(kSharedBufferSize, 1)));
  if (!unpack_buffer_) unpack_buffer_.reset(static_cast<uint8_t*>(std::calloc(kSharedBufferSize, 1)));
  return file_buffer_ && unpack_buffer_;
}

// Ends the life of any span ReadCandidates has returned. The next ReadCandidates call allocates
// the buffers again.
void ImageLoader::FreeBuffers() {
  file_buffer_.reset();
  unpack_buffer_.reset();
}

// `reason` is converted to Shift-JIS here, so callers pass it unconverted; `name` is appended as
// it is.
void ImageLoader::ShowBadPicture(std::string_view name, const std::string& reason) {
  g_.messages.Show(Caption::kFileReadError,
                   Sjis("不正なグラフィックファイル：") + std::string(name) + "\n" + Sjis(reason));
}

// `buffer` must hold kSharedBufferSize bytes, which is why the length is checked before reading.
// kMissing is silent so that the caller can try another name; kFailed means the message has been
// shown. `size` is set only with kFound.
ImageLoader::ReadStatus ImageLoader::ReadLooseInto(const std::string& path, uint8_t* buffer, size_t& size) {
  auto file = g_.platform.files().Open(path, platform::OpenMode::kRead);
  if (!file) return ReadStatus::kMissing;
  uint64_t length = file->Size();
  if (length > kSharedBufferSize) {
    g_.messages.Show(Caption::kFileReadError, Sjis("画像ファイルが大きすぎます：") + path);
    return ReadStatus::kFailed;
  }
  // An empty file skips the read and counts as found; judging its content is left to the parser.
  int64_t got = length == 0 ? 0 : file->Read(buffer, static_cast<size_t>(length));
  if (got < 0 || static_cast<uint64_t>(got) != length) {
    g_.messages.Show(Caption::kFileReadError, Sjis(kBadSpec) + path);
    return ReadStatus::kFailed;
  }
  size = static_cast<size_t>(length);
  return ReadStatus::kFound;
}

// On kFound `bytes` views file_buffer_ and holds the unpacked picture if the winner was coded.
// With `allow_coded` the entry at index 2 is taken as Huffman-coded. As loose files are tried
// first for the full list, a loose .cmp wins over an archived .abm. Both other results have
// already been reported to the user.
ImageLoader::ReadStatus ImageLoader::ReadCandidates(std::string_view name,
                                                    const std::vector<std::string>& candidates,
                                                    bool allow_coded, CArc& archive,
                                                    std::span<const uint8_t>& bytes, std::string* winner) {
  if (!AllocateBuffers()) {
    g_.messages.Warning(Sjis("画像の展開バッファを確保できません。"));
    return ReadStatus::kFailed;
  }
  const std::string grp = g_.resources.game_dir() + "\\GRP";
  int found = -1;
  size_t size = 0;
  // Loose files first, for every candidate; then the archive.
  for (size_t i = 0; i < candidates.size() && found < 0; ++i) {
    auto path = g_.resources.SafeJoin(grp, candidates[i]);
    if (!path) {
      g_.messages.Show(Caption::kFileOpenError, path.error());
      return ReadStatus::kFailed;
    }
    // Coded bytes go to the second buffer because HuffmanDecode later writes its output to
    // file_buffer_, and input and output must not overlap.
    uint8_t* target = allow_coded && i == 2 ? unpack_buffer_.get() : file_buffer_.get();
    ReadStatus status = ReadLooseInto(*path, target, size);
    // A file that exists but can't be read ends the search; falling through to another candidate
    // would hide the error.
    if (status == ReadStatus::kFailed) return status;
    if (status == ReadStatus::kFound) found = static_cast<int>(i);
  }
  for (size_t i = 0; i < candidates.size() && found < 0; ++i) {
    int64_t length = archive.GetSize(candidates[i]);
    // A negative length means the archive has no such member; zero is a valid, empty one.
    if (length < 0) continue;
    if (static_cast<uint64_t>(length) > kSharedBufferSize) {
      g_.messages.Show(Caption::kFileReadError, Sjis("画像ファイルが大きすぎます：") + candidates[i]);
      return ReadStatus::kFailed;
    }
    uint8_t* target = allow_coded && i == 2 ? unpack_buffer_.get() : file_buffer_.get();
    int64_t got = length == 0 ? 0
                              : archive.ReadMember(candidates[i],
                                                   std::span<uint8_t>(target, static_cast<size_t>(length)));
    if (got != length) {
      g_.messages.Show(Caption::kFileReadError, Sjis(kBadSpec) + candidates[i]);
      return ReadStatus::kFailed;
    }
    size = static_cast<size_t>(length);
    found = static_cast<int>(i);
  }
  if (found < 0) {
    g_.messages.Show(Caption::kFileOpenError, Sjis(kBadSpec) + std::string(name));
    return ReadStatus::kMissing;
  }
  if (winner) *winner = candidates[found];
  if (allow_coded && found == 2) {
    std::span<const uint8_t> coded(unpack_buffer_.get(), size);
    auto unpacked = HuffmanUnpackedSize(coded);
    // The unpacked size is the coded data's own claim, so it is held against the buffer size
    // before a span of that length is laid over file_buffer_. An error from either step reaches
    // the single message below.
    if (unpacked && *unpacked > kSharedBufferSize) unpacked = Fail("展開後の大きさがバッファを超えています");
    Result<size_t> written = unpacked
                                 ? HuffmanDecode(coded, std::span<uint8_t>(file_buffer_.get(), *unpacked))
                                 : Result<size_t>(Fail(unpacked.error()));
    if (!written) {
      ShowBadPicture(name, written.error());
      return ReadStatus::kFailed;
    }
    size = *written;
  }
  bytes = std::span<const uint8_t>(file_buffer_.get(), size);
  return ReadStatus::kFound;
}

// Returns false after showing a message. Up to the FillRecord call the record is untouched, so a
// bad name, an absent file or a failed parse leaves the old picture in place.
bool ImageLoader::LoadImageByName(ImageRecord& record, std::string_view name, int purpose, CArc& archive,
                                  int apply_filter, int expand8) {
  if (name.empty() || name.size() > kMaxImageName) {
    g_.messages.Show(
        Caption::kFileOpenError,
        Sjis(name.empty() ? "画像名がありません。" : "画像名が31バイトを超えています：") + std::string(name));
    return false;
  }
  std::span<const uint8_t> file;
  if (ReadCandidates(name, Candidates(name, {".abm", ".bmp", ".cmp"}), true, archive, file, nullptr) !=
      ReadStatus::kFound)
    return false;
  auto layout = ParsePicture(file);
  std::string error;
  if (!layout) {
    ShowBadPicture(name, layout.error());
    return false;
  }
  // StretchToRule samples plain 8-bit rows, so other kinds must be turned away before FillRecord.
  if (purpose == kPurposeRule && layout->header.kind != kKindPlain8) {
    ShowBadPicture(name, "ルール画像は 8 ビットの画像でなければなりません");
    return false;
  }
  try {
    if (!FillRecord(record, *layout, file, purpose, expand8, error)) {
      ShowBadPicture(name, error);
      return false;
    }
  } catch (const std::bad_alloc&) {
    g_.messages.Warning(Sjis("画像のメモリを確保できません：") + std::string(name));
    return false;
  }
  record.name.assign(name);
  // Runs last, when the record already has its name, size and pixels; an `apply_filter` other than
  // 1 skips it.
  if (apply_filter == 1 && color_filter) color_filter(record);
  return true;
}

// Needs a layout from ParsePicture over the same `file`, since the decoders do no checks of their
// own. The order matters: compare with the old record, size the blocks, drop what the new kind
// doesn't use, decode, and only then store the new kind and size.
bool ImageLoader::FillRecord(ImageRecord& record, const PictureLayout& layout, std::span<const uint8_t> file,
                             int purpose, int expand8, std::string& error) {
  const PictureHeader& h = layout.header;
  const size_t pixels = layout.PixelCount();
  const bool rule = purpose == kPurposeRule;
  // An expanded 8-bit picture is recorded as kind 24 because its pixels are then 32-bit words.
  // Rule images stay 8-bit whatever `expand8` says.
  const bool expanded = h.kind == kKindPlain8 && expand8 != 0 && !rule;
  int8_t kind = static_cast<int8_t>(h.kind);  // 0xF8 becomes -8
  if (expanded) kind = kKindPlain24;
  const int32_t width = rule ? kRuleWidth : h.width, height = rule ? kRuleHeight : h.height;
  // Reads the old kind and size, so it must come before the assignments at the end. Multi-frame
  // kinds are left out and get a freshly zeroed block each time.
  const bool same =
      record.kind == kind && record.width == width && record.height == height && !IsMultiFrameKind(h.kind);

  record.pattern = 0;
  record.position = 0;
  record.frame = 0;
  const bool eight_bit = (h.kind == kKindPlain8 && !expanded) || h.kind == kKindRun8;
  if (eight_bit) {
    size_t count = static_cast<size_t>(width) * height;
    SetUpBlock(record.indices, count, same);
    // Cleared even when the indices are kept: DecodePlain8 writes no alpha, so a plain picture's
    // values stay 0, while DecodePaletteRun fills them in.
    record.alpha.assign(count, 0);
    Release(record.pixels);
    if (record.palette.size() != kPaletteBytes) record.palette.assign(kPaletteBytes, 0);
    auto palette = ReadPalette(file);
    std::memcpy(record.palette.data(), palette.data(), kPaletteBytes);
  } else if (IsKnownKind(h.kind)) {
    // Frames are stacked in one block: three frames of 1280 x 720 take 3 x 921,600 = 2,764,800
    // words, and frame k starts at k x 921,600. Kind 2 gets a single frame that stays zero, as its
    // pixels go to record.parts.
    size_t frames = h.kind == kKindOpaqueBase || h.kind == kKindFrames ? layout.frames : 1;
    SetUpBlock(record.pixels, frames * pixels, same);
    Release(record.indices);
    Release(record.alpha);
  } else {
    // A kind we do not know keeps a block of the file's size; nothing is decoded.
    SetUpBlock(record.indices, file.size(), same);
    Release(record.pixels);
    Release(record.alpha);
  }
  // Drops what an earlier kind 2 picture may have left in this record.
  if (h.kind != kKindParts) {
    Release(record.parts);
    Release(record.part_sizes);
    Release(record.groups);
  }
  if (!IsMultiFrameKind(h.kind)) Release(record.anim_table);

  switch (h.kind) {
    case kKindPlain24:
      DecodePlain24(layout, file, record.pixels.data());
      break;
    case kKindPlain8:
      if (rule) {
        StretchToRule(layout, file, record.indices.data());
      } else if (expanded) {
        DecodePlain8Bgra(layout, file, ReadPalette(file).data(), record.pixels.data());
      } else {
        DecodePlain8(layout, file, record.indices.data());
      }
      break;
    case kKindRun32:
      DecodeAlphaRun(file.subspan(h.data_offset), record.pixels.data(), pixels);
      break;
    case kKindRun8:
      DecodePaletteRun(file.subspan(h.data_offset), record.indices.data(), record.alpha.data(), pixels);
      break;
    case kKindOpaqueBase:
    case kKindFrames:
      for (size_t k = 0; k < layout.frames; ++k)
        DecodeFrame(layout, file, k, record.pixels.data() + k * pixels);
      break;
    case kKindParts: {
      record.parts = BuildPartTable(layout, file);
      record.part_sizes.clear();
      // Sizes are stored for the F parts only, while record.parts also has the G - 1 restore
      // patches behind them. With F = 5 and G = 3 there are 7 blocks but 5 sizes.
      for (const PartInfo& part : layout.parts) record.part_sizes.push_back({part.width, part.height});
      record.groups.assign(layout.groups, GroupRecord{});
      for (size_t g = 0; g < layout.groups; ++g) {
        const AnimRecord& anim = layout.anim_records[g];
        const GroupRect& r = layout.group_rects[g];
        // Lip-sync groups start disabled; the voice switches them on.
        record.groups[g] = {anim.count(), 0, anim.mode == 2 ? 0 : 1, 0, r.x, r.y, r.width, r.height};
      }
      break;
    }
    default:
      break;
  }
  // Copied because the layout's table is only a view of file bytes, which the next load
  // overwrites.
  if (IsMultiFrameKind(h.kind)) record.anim_table.assign(layout.anim_table.begin(), layout.anim_table.end());
  record.kind = kind;
  // The narrowing loses nothing, as ReadPictureHeader limits both sides to 32767.
  record.width = static_cast<int16_t>(width);
  record.height = static_cast<int16_t>(height);
  record.frame_count = IsMultiFrameKind(h.kind) ? layout.frames : 0;
  record.group_count = IsMultiFrameKind(h.kind) ? layout.groups : 0;
  return true;
}

// Returns 1 on success and 0 after a message, in which case `anim` is unchanged. `file_bytes` is
// emptied either way.
int ImageLoader::DecodeToAnimBuffer(AnimBuffer& anim, std::vector<uint8_t>& file_bytes) {
  auto decoded = DecodePicture(file_bytes);
  // The decoded picture owns its data, so the file's memory can go before the results are moved
  // into `anim`.
  Release(file_bytes);
  if (!decoded) {
    g_.messages.Show(Caption::kFileReadError, Sjis("不正なグラフィックファイル：" + decoded.error()));
    return 0;
  }
  DecodedPicture& d = *decoded;
  anim.kind = d.kind;
  anim.frames = d.frames;
  anim.groups = d.groups;
  anim.frame_height = d.height;
  anim.anim_table = std::move(d.anim_table);
  if (d.kind == kKindParts) {
    // The pixels are the part table's alone; the width and frame height still give part 0's size.
    anim.width = d.width;
    anim.height = 0;
    Release(anim.pixels);
    anim.parts = std::move(d.parts);
    anim.group_rects = std::move(d.group_rects);
    return 1;
  }
  Release(anim.parts);
  Release(anim.group_rects);
  if (!IsKnownKind(d.kind)) return 1;
  anim.width = d.width;
  // The height of all frames together: 2,764,800 pixels at width 1280 give 2160, while
  // frame_height stays 720. The division is sound because a parsed header has a width of at least
  // 1.
  anim.height = static_cast<int32_t>(d.pixels.size() / static_cast<size_t>(d.width));
  anim.pixels = std::move(d.pixels);
  return 1;
}

// Reports failure by its return value alone, without a message.
int ImageLoader::DecodeRunImage(std::span<const uint8_t> file_bytes, uint32_t* pixels, int32_t width,
                                int32_t height) {
  return DecodeRunPicture(file_bytes, pixels, width, height) ? 1 : 0;
}

// Always appends .abm, even to a name with a dot. A picture found neither loose nor in the archive
// gives nullopt without a message from here; the other failures show one.
std::optional<Bitmap32> ImageLoader::LoadOverlayPicture(std::string_view name) {
  std::string file_name = std::string(name) + ".abm";
  std::optional<std::vector<uint8_t>> bytes;
  auto path = g_.resources.SafeJoin(g_.resources.game_folder() + "grp", file_name);
  if (!path) {
    g_.messages.Show(Caption::kFileOpenError, path.error());
    return std::nullopt;
  }
  bytes = g_.resources.ReadLoose(*path);
  // The loose path keeps folders in the name but the archive is asked for the last component only:
  // "ev\a" is looked up as ev\a.abm on disk and as a.abm in the archive.
  if (!bytes) bytes = g_.resources.ReadMember(kArcGrp, std::string(FileTextOf(name)) + ".abm");
  if (!bytes) return std::nullopt;
  auto header = ReadPictureHeader(*bytes);
  if (!header) {
    ShowBadPicture(name, header.error());
    return std::nullopt;
  }
  // The header alone sets the size: a few bytes must not claim gigabytes.
  if (static_cast<uint64_t>(header->width) * static_cast<uint64_t>(header->height) * 4 > kMaxDecodedBytes) {
    ShowBadPicture(name, "画像が大きすぎます");
    return std::nullopt;
  }
  Bitmap32 picture;
  try {
    // The zeros matter: DecodeRunPicture succeeds without writing for kinds other than 32 and
    // 0xF8, so such a file yields an all-zero picture of the header's size.
    picture.pixels.assign(static_cast<size_t>(header->width) * header->height, 0);
  } catch (const std::bad_alloc&) {
    g_.messages.Warning(Sjis("m_pcPixFr の作成に失敗しました。"));
    return std::nullopt;
  }
  picture.width = header->width;
  picture.height = header->height;
  if (auto ok = DecodeRunPicture(*bytes, picture.pixels.data(), picture.width, picture.height); !ok) {
    ShowBadPicture(name, ok.error());
    return std::nullopt;
  }
  return picture;
}

// Writes the file's bytes just as they were read, without parsing or decoding. Coded files are not
// among the candidates, hence `allow_coded` is false. `winner` supplies the extension that was
// actually found.
int ImageLoader::ExportImageFile(std::string_view name, CArc& archive) {
  if (name.empty() || name.size() > kMaxImageName) {
    g_.messages.Show(Caption::kFileOpenError, Sjis(kBadSpec) + std::string(name));
    return 0;
  }
  std::span<const uint8_t> bytes;
  std::string winner;
  if (ReadCandidates(name, Candidates(name, {".abm", ".bmp"}), false, archive, bytes, &winner) !=
      ReadStatus::kFound)
    return 0;
  // Only the file's own name goes into save/bmp, never folders the name may carry.
  return g_.resources.WriteExportedPicture(FileTextOf(winner), bytes) ? 1 : 0;
}

}  // namespace nem
