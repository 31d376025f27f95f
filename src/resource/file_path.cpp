#include "resource/file_path.h"

#include "platform/sjis.h"

namespace nem {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Length of the character starting at `i`. Paths mix the OS's UTF-8 (the game directory) with
// Shift-JIS names from the game's data, and a Shift-JIS trail byte may be 0x5C ('\'), so a
// character is skipped whole: a well-formed UTF-8 sequence first (it never contains '\', '/' or
// '.'), else a Shift-JIS lead byte with its trail, else one byte.
size_t CharLength(std::string_view s, size_t i) {
  if (const size_t len = Utf8SequenceLength(s, i); len > 1) return len;
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Position just after the last separator (0 when there is none).
size_t AfterLastSeparator(std::string_view s, size_t from = 0) {
  size_t after = from;
  for (size_t i = from; i < s.size(); i += CharLength(s, i)) {
    if (IsSeparator(s[i])) after = i + 1;
  }
  return after;
}

// Position of the last dot (npos when there is none).
size_t LastDot(std::string_view s) {
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    if (s[i] == '.') dot = i;
  }
  return dot;
}

bool EndsWithSeparator(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) last = i;
  return last != std::string_view::npos && IsSeparator(s[last]);
}

void SplitFile(std::string_view file, std::string& name, std::string& extension) {
  const size_t dot = LastDot(file);
  if (dot == std::string_view::npos) {
    name = std::string(file);
    extension.clear();
  } else {
    name = std::string(file.substr(0, dot));
    extension = std::string(file.substr(dot));
  }
}

}  // namespace

bool FilePath::Set(std::string_view full) {
  if (full.size() > kMaxPath) return false;
  full_ = std::string(full);
  Split();
  return true;
}

void FilePath::Split() {
  std::string_view rest = full_;
  drive_.clear();
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    drive_ = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  const size_t cut = AfterLastSeparator(rest);
  directory_ = std::string(rest.substr(0, cut));
  SplitFile(rest.substr(cut), name_, extension_);
}

bool FilePath::AppendFolder(std::string_view name) {
  if (!EndsWithSeparator(directory_)) directory_ += '\\';
  directory_ += name;
  if (!EndsWithSeparator(name)) directory_ += '\\';
  return Rebuild();
}

bool FilePath::SetFileName(std::string_view text) {
  SplitFile(text.substr(AfterLastSeparator(text)), name_, extension_);
  return Rebuild();
}

bool FilePath::SetExtension(std::string_view text) {
  if (text.empty()) {
    extension_.clear();
  } else if (text[0] == '.') {
    extension_ = std::string(text);
  } else {
    extension_ = "." + std::string(text);
  }
  return Rebuild();
}

bool FilePath::Rebuild() {
  std::string candidate = drive_ + directory_ + name_ + extension_;
  if (candidate.size() > kMaxPath) {
    Split();  // back to the parts of the path as it was
    return false;
  }
  full_ = std::move(candidate);
  return true;
}

}  // namespace nem
