// The game directory, the five archives and how resource names become files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "resource/arc.h"
#include "resource/file_path.h"

namespace nem {

// The engine's archives, in the order the engine core holds them.
enum ArchiveId : int { kArcGrp = 0, kArcScr = 1, kArcCv = 2, kArcBgm = 3, kArcSe = 4 };

class Resources {
 public:
  // Files from the platform's file service (asked for at first use), warnings handed to `warn`
  // (Shift-JIS).
  Resources(platform::Platform& platform, std::function<void(std::string_view)> warn);
  // Files from `files`, warnings handed to `warn` (Shift-JIS).
  Resources(platform::Files& files, std::function<void(std::string_view)> warn);

  // Program path, game directory and voice archive path from the program's full file name.
  void InitPaths(std::string_view program_path);
  // The game directory without a trailing separator ("game directory text").
  const std::string& game_dir() const { return game_dir_; }
  // The game directory with a trailing separator ("game folder text").
  const std::string& game_folder() const { return game_folder_; }
  const std::string& voice_archive_path() const { return voice_archive_path_; }
  FilePath& program_path() { return program_path_; }
  FilePath& game_path() { return game_path_; }

  CArc& archive(ArchiveId id) { return archives_[id]; }
  // Opens the five archives (the voice archive is closed again at once, keeping its index).
  void OpenArchives();
  void CloseArchives();

  // `name` (from game data or a saved game) below `folder`; refuses absolute names and ".."
  // components with a message, so no name can leave the folder it belongs to.
  Result<std::string> SafeJoin(std::string_view folder, std::string_view name) const;
  // The check of SafeJoin alone; the error text is Shift-JIS, ready for a message box.
  static Result<void> CheckName(std::string_view name);
  // A whole loose file; nullopt when it does not exist or cannot be read.
  std::optional<std::vector<uint8_t>> ReadLoose(std::string_view path);
  // A whole archive member; nullopt when the archive does not hold it.
  std::optional<std::vector<uint8_t>> ReadMember(ArchiveId id, std::string_view name);

  bool EnsureSaveFolder(std::string_view subfolder = {});
  // A picture file for the system screens: loose grp file, archive member, or its .cmp member decoded.
  std::optional<std::vector<uint8_t>> ReadPictureFile(std::string_view name);
  // Stores an exported picture in save/bmp; never overwrites an existing file.
  bool WriteExportedPicture(std::string_view file_name, std::span<const uint8_t> bytes);

 private:
  platform::Files& files();
  void Warn(std::string_view sjis_text);

  platform::Platform* platform_ = nullptr;
  platform::Files* files_ = nullptr;
  std::function<void(std::string_view)> warn_;
  FilePath program_path_, game_path_;
  std::string game_dir_, game_folder_, voice_archive_path_;
  std::array<CArc, 5> archives_;
};

}  // namespace nem
