// A path split into drive, directory, file name and extension, used to compose the engine's paths.
#pragma once

#include <string>
#include <string_view>

namespace nem {

class FilePath {
 public:
  static constexpr size_t kMaxPath = 260;

  FilePath() = default;
  explicit FilePath(std::string_view full) { Set(full); }
  bool Set(std::string_view full);  // false (and unchanged) when longer than kMaxPath
  void Split();
  std::string FolderText() const { return drive_ + directory_; }
  std::string FileText() const { return name_ + extension_; }
  bool AppendFolder(std::string_view name);
  bool SetFileName(std::string_view text);
  bool SetExtension(std::string_view text);
  const std::string& full() const { return full_; }
  const std::string& drive() const { return drive_; }
  const std::string& directory() const { return directory_; }
  const std::string& name() const { return name_; }
  const std::string& extension() const { return extension_; }

 private:
  bool Rebuild();

  std::string full_, drive_, directory_, name_, extension_;
};

}  // namespace nem
