// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace nem::testing {

// Owns one folder on disk for as long as the object lives. Keep one object per folder, since each
// destructor removes the folder it names.
class TestDir {
 public:
  TestDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    std::string templ = (std::filesystem::temp_directory_path() / "nem-resource-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~TestDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Creates parent folders, so "GRP/bg.bmp" works at once. The stream is closed when the statement
  // ends, so the file can be opened right after.
  void Write(const std::string& name, std::span<const uint8_t> bytes) const {
    const std::filesystem::path file = path_ + "/" + name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void Write(const std::string& name, const std::string& text) const {
    Write(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // A file that does not exist reads as an empty vector.
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::string path_;
};

// The bytes of an archive holding `members` in this order, data right after the index.
struct Member {
  std::string name;
  std::vector<uint8_t> data;
};

inline void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Members "hello" and "ogg" give an 80-byte index, a data start of 353 and offsets 0 and 5,
// counted from the data start.
inline std::vector<uint8_t> BuildArchive(const std::vector<Member>& members) {
  const size_t index_size = members.size() * 40;
  std::vector<uint8_t> out(273 + index_size, 0);
  PutLe32(out, 4, static_cast<uint32_t>(273 + index_size));
  PutLe32(out, 8, static_cast<uint32_t>(index_size));
  uint32_t offset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t at = 273 + i * 40;
    // Longer names are cut at 32 bytes. Shorter ones end in the zeros the buffer was filled with.
    std::copy_n(members[i].name.begin(), std::min<size_t>(members[i].name.size(), 32), out.begin() + at);
    PutLe32(out, at + 32, offset);
    PutLe32(out, at + 36, static_cast<uint32_t>(members[i].data.size()));
    offset += static_cast<uint32_t>(members[i].data.size());
  }
  // Must keep the order in which the offsets were added up.
  for (const Member& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace nem::testing
