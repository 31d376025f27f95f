// A temporary folder for one tool test, removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace nem::testing {

// Tests name files relative to the folder. The / operator gives the full path as a plain string
// for the tool functions, while Write, Read and Exists take the bare name.
class ToolDir {
 public:
  ToolDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "nem-tool-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~ToolDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so use Exists to tell a missing file
  // from an empty one.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

 private:
  std::string path_;
};

}  // namespace nem::testing
