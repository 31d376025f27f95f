/*
 * Turns resource names into bytes, either from loose files under the game directory or from the
 * five archives, and writes exported pictures back below the save folder. InitPaths has to run
 * before OpenArchives and the picture methods, because they build their paths from the texts it
 * stores. Names pass CheckName before they are joined to a folder, and file access goes through
 * files(). Read failures come back as nullopt; refused names, undecodable pictures and failed
 * exports also send a Shift-JIS message to the warning callback.
 */
#include "resource/resources.h"

#include "platform/sjis.h"
#include "resource/huffman.h"

namespace nem {
namespace {

// Looks at one byte, so the second byte 0x5C of a Shift-JIS character such as ソ counts as a
// separator too.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// An empty file gives an empty vector, not nullopt, so callers that need content test for it
// themselves. A short read counts as failure.
std::optional<std::vector<uint8_t>> ReadWhole(platform::File& file) {
  const uint64_t size = file.Size();
  if (size > SIZE_MAX) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size && (!file.Seek(0) || file.Read(bytes.data(), bytes.size()) != static_cast<int64_t>(size))) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

Resources::Resources(platform::Platform& platform, std::function<void(std::string_view)> warn)
    : platform_(&platform), warn_(std::move(warn)) {}

Resources::Resources(platform::Files& files, std::function<void(std::string_view)> warn)
    : files_(&files), warn_(std::move(warn)) {}

// Each constructor sets just one of the two pointers, and the object behind it must outlive this
// one.
platform::Files& Resources::files() {
  return files_ ? *files_ : platform_->files();
}

// The callback may be empty, and calling an empty std::function would throw.
void Resources::Warn(std::string_view sjis_text) {
  if (warn_) warn_(sjis_text);
}

void Resources::InitPaths(std::string_view program_path) {
  program_path_.Set(program_path);
  const size_t cut = program_path.find_last_of("\\/");
  // "C:\game\a.exe" gives "C:\game"; a path without a separator gives an empty directory text.
  game_dir_ = std::string(cut == std::string_view::npos ? std::string_view{} : program_path.substr(0, cut));
  // The folder text of the program path; built from the directory text when the program path is
  // too long for a FilePath, so the paths below never lose the game directory.
  game_folder_ = program_path_.full().empty() ? game_dir_ + '/' : program_path_.FolderText();
  game_path_.Set(game_folder_);
  voice_archive_path_ = game_folder_ + "\\CV.AOS";
}

void Resources::OpenArchives() {
  // Indexed by ArchiveId; the voice slot is null because that archive opens through
  // voice_archive_path_.
  static constexpr const char* kNames[] = {"\\GRP.AOS", "\\SCR.AOS", nullptr, "\\BGM.AOS", "\\SE.AOS"};
  for (int id : {kArcGrp, kArcScr, kArcCv, kArcBgm, kArcSe}) {
    CArc& arc = archives_[id];
    arc.SetFiles(&files());
    if (id == kArcCv) {
      // Only its index is kept; the voice channel reopens the file while a voice plays.
      arc.Open(voice_archive_path_, false);
      arc.Close();
    } else {
      arc.Open(game_dir_ + kNames[id], false);
    }
  }
}

void Resources::CloseArchives() {
  for (CArc& arc : archives_) arc.Close();
}

Result<void> Resources::CheckName(std::string_view name) {
  auto refuse = [&](std::string_view why) {
    return Fail(Sjis("ファイル名 「") + std::string(name) + Sjis("」 は使用できません（") + Sjis(why) +
                Sjis("）。"));
  };
  if (name.empty()) return refuse("名前が空です");
  if (name.find('\0') != std::string_view::npos) return refuse("NUL 文字を含みます");
  if (IsSeparator(name[0]) || (name.size() >= 2 && name[1] == ':')) return refuse("絶対パスです");
  // Split exactly as the file service does (on every '\' and '/' byte), so no component it sees
  // can climb out of the folder.
  size_t start = 0;
  // Runs one step past the end so that the last component is tested as well. For "a/../b" the cut
  // at i = 4 yields ".." and refuses the name, while "..a" passes.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      if (name.substr(start, i - start) == "..") return refuse("フォルダの外を指しています");
      start = i + 1;
    }
  }
  return {};
}

Result<std::string> Resources::SafeJoin(std::string_view folder, std::string_view name) const {
  if (auto ok = CheckName(name); !ok) return Fail(ok.error());
  std::string path(folder);
  if (path.empty() || !IsSeparator(path.back())) path += '\\';
  path += name;
  return path;
}

std::optional<std::vector<uint8_t>> Resources::ReadLoose(std::string_view path) {
  std::unique_ptr<platform::File> file = files().Open(path, platform::OpenMode::kRead);
  if (!file) return std::nullopt;
  return ReadWhole(*file);
}

std::optional<std::vector<uint8_t>> Resources::ReadMember(ArchiveId id, std::string_view name) {
  CArc& arc = archives_[id];
  const int64_t size = arc.GetSize(name);
  // The size comes from the index: allocate only for bytes the archive file really holds.
  if (size < 0 || !arc.MemberInFile(arc.cursor())) return std::nullopt;
  // The size is known not to be negative here; a cast of -1 would ask for a gigantic buffer.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (arc.ReadMember(name, std::span<uint8_t>(bytes)) != size) return std::nullopt;
  return bytes;
}

bool Resources::EnsureSaveFolder(std::string_view subfolder) {
  std::string path = game_folder_ + "save";
  if (!subfolder.empty()) path += "\\" + std::string(subfolder);
  if (files().Exists(path)) return true;
  if (files().CreateDirectory(path)) return true;
  Warn(Sjis("指定のフォルダ ") + Utf8ToSjis(path) + Sjis(" が作成できません。"));
  return false;
}

// The first source that has the name decides: an empty or unreadable loose file or plain member
// ends the search with nullopt instead of falling through to the next source.
std::optional<std::vector<uint8_t>> Resources::ReadPictureFile(std::string_view name) {
  auto path = SafeJoin(game_folder_ + "grp", name);
  if (!path) {
    Warn(path.error());
    return std::nullopt;
  }
  FilePath coded_name;
  coded_name.Set(*path);
  coded_name.SetExtension(".cmp");

  if (std::unique_ptr<platform::File> file = files().Open(*path, platform::OpenMode::kRead)) {
    auto bytes = ReadWhole(*file);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
  }
  CArc& pictures = archives_[kArcGrp];
  if (pictures.GetSize(name) >= 0) {
    auto bytes = ReadMember(kArcGrp, name);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
  }
  const std::string coded_member = coded_name.FileText();
  auto coded = ReadMember(kArcGrp, coded_member);
  if (!coded) return std::nullopt;
  // Uses the default size limit, so a header claiming more than kHuffmanMaxUnpacked ends in the
  // warning below.
  auto plain = HuffmanDecodeAll(*coded);
  if (!plain) {
    Warn(Sjis("画像ファイル ") + coded_member + Sjis(" を展開できません：") + plain.error());
    return std::nullopt;
  }
  // Empty counts as missing, as for the loose file and the member.
  if (plain->empty()) return std::nullopt;
  // Without the move the decoded bytes would be copied, since *plain is not a local variable
  // itself.
  return std::move(*plain);
}

bool Resources::WriteExportedPicture(std::string_view file_name, std::span<const uint8_t> bytes) {
  if (!EnsureSaveFolder("bmp")) return false;
  const std::string create_failed = Sjis("出力ＢＭＰファイルの生成に失敗しました。");
  if (auto ok = CheckName(file_name); !ok) {
    Warn(ok.error());
    return false;
  }
  FilePath path;
  const bool built = path.Set(game_folder_) && path.AppendFolder("save") && path.AppendFolder("bmp") &&
                     path.SetFileName(file_name);
  const std::string file_text = path.FileText();
  // CheckName lets "." through, so it is stopped here.
  if (!built || file_text.empty() || file_text == "." || file_text == "..") {
    Warn(create_failed);
    return false;
  }
  // An existing file counts as success, and the new bytes are dropped.
  if (files().Open(path.full(), platform::OpenMode::kRead)) return true;  // an export never overwrites

  std::unique_ptr<platform::File> file = files().Open(path.full(), platform::OpenMode::kCreateNew);
  if (!file) {
    Warn(create_failed);
    return false;
  }
  const int64_t written = bytes.empty() ? 0 : file->Write(bytes.data(), bytes.size());
  // Empty input gives written = 0 and is treated as a failure too, so no empty export stays
  // behind.
  if (written <= 0 || static_cast<size_t>(written) != bytes.size()) {
    // A half-written export would block every later one (exports never overwrite): remove it.
    file.reset();
    // The File object is destroyed first because Windows normally refuses to delete a file that is
    // still open.
    files().Remove(path.full());
    Warn(Sjis("出力ＢＭＰファイルの書き込みに失敗しました。"));
    return false;
  }
  return true;
}

}  // namespace nem
