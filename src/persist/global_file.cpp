/*
 * Converts the global variables and the read-text marks to and from their file bytes, using
 * WordWriter and WordReader. Each decoder repeats its encoder's order of fields up to an end mark:
 * the tag RF for the variables, a zero word for the marks. It fills a local object and hands it
 * out at the end, so damaged input gives a failure and no half-filled result. ReadMarks keeps its
 * entries in a vector and finds them through a map from key to position, so the two have to change
 * together.
 */
#include "persist/global_file.h"

#include <bit>
#include <cstring>

#include "persist/words.h"

namespace nem {

namespace {

constexpr size_t kMaxText = 65535;  // the longest text a variable holds

// A name of L bytes takes (L + 5) / 4 words with its terminator: one word more than the bytes
// need when L + 1 is a multiple of four, as the file layout has always been written.
size_t NameWords(size_t length) {
  // Length 2 gives 7 / 4 = 1 word; length 3 gives 8 / 4 = 2, though its four bytes would fit in
  // one.
  return (length + 5) / 4;
}

}  // namespace

std::vector<uint8_t> EncodeGlobalFile(const VarTable& globals) {
  WordWriter out;
  for (const VarRecord& record : globals) {
    // Other types are left out, because the decoder refuses the whole file when it meets one.
    if (record.type != '%' && record.type != '!' && record.type != '$') continue;
    std::vector<uint8_t> name;
    for (char c : record.name)
      name.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) - kGlobalNameShift));
    // The terminator is shifted like the name, 0 - 0x4E = 0xB2, while the padding after it is
    // plain zeros. An 'A' (0x41) is stored as 0xF3.
    name.push_back(static_cast<uint8_t>(0 - kGlobalNameShift));
    name.resize(NameWords(record.name.size()) * 4, 0);
    out.Raw(name);
    out.Word(static_cast<unsigned char>(record.type));
    if (record.type == '%')
      out.Word(record.i);
    else if (record.type == '!')
      out.Word(static_cast<int32_t>(std::bit_cast<uint32_t>(record.f)));
    else
      out.String(record.s);
  }
  out.Tag("RF");
  return std::move(out.bytes());
}

Result<VarTable> DecodeGlobalFile(std::span<const uint8_t> bytes) {
  VarTable globals;
  WordReader in(bytes);
  const uint8_t stored_end = static_cast<uint8_t>(0 - kGlobalNameShift);
  while (!in.AtTag("RF")) {
    if (in.remaining() == 0) return Fail("global.dat ends without its end mark");
    std::span<const uint8_t> rest = in.rest();
    size_t length = 0;
    while (length < rest.size() && rest[length] != stored_end) {
      if (length >= kMaxRecordName) return Fail("global.dat holds a name that is too long");
      ++length;
    }
    if (length >= rest.size()) return Fail("global.dat ends inside a name");
    if (length == 0) return Fail("global.dat holds an empty name");
    std::string name(length, '\0');
    for (size_t i = 0; i < length; ++i)
      name[i] = static_cast<char>(static_cast<uint8_t>(rest[i] + kGlobalNameShift));
    // The padding is skipped by the encoder's own NameWords rule; any other count would take the
    // type from the wrong word.
    in.Skip(NameWords(length) * 4);
    auto type = in.Word();
    if (!type || (*type != '%' && *type != '!' && *type != '$')) {
      return Fail("global.dat holds a variable of unknown type");
    }
    VarRecord& record = globals.Add(static_cast<char>(*type), name);
    if (*type == '$') {
      auto text = in.String(kMaxText);
      if (!text) return Fail("global.dat ends inside a text");
      record.s = std::move(*text);
    } else {
      auto value = in.Word();
      if (!value) return Fail("global.dat ends inside a value");
      if (*type == '%')
        record.i = *value;
      else
        record.f = std::bit_cast<float>(static_cast<uint32_t>(*value));
    }
  }
  return globals;
}

void ReadMarks::Mark(std::string_view key, int32_t line) {
  auto found = index_.find(key);
  if (found == index_.end()) {
    // The size before the push is the new entry's position, so the index is filled first.
    index_.emplace(std::string(key), keys_.size());
    keys_.push_back({std::string(key), line});
  } else if (keys_[found->second].line < line) {
    keys_[found->second].line = line;
  }
}

int32_t ReadMarks::Get(std::string_view key) const {
  auto found = index_.find(key);
  return found == index_.end() ? 0 : keys_[found->second].line;
}

void ReadMarks::Clear() {
  keys_.clear();
  index_.clear();
}

std::vector<uint8_t> ReadMarks::Encode() const {
  WordWriter out;
  for (const Entry& entry : keys_) {
    out.String(entry.key);
    out.Word('%');
    out.Word(entry.line);
  }
  out.Word(0);
  return std::move(out.bytes());
}

Result<ReadMarks> ReadMarks::Decode(std::span<const uint8_t> bytes) {
  ReadMarks marks;
  WordReader in(bytes);
  for (;;) {
    if (in.remaining() < 4) return Fail("readal.dat ends without its end mark");
    if (in.rest()[0] == 0 && in.rest()[1] == 0 && in.rest()[2] == 0 && in.rest()[3] == 0) break;
    // A key is three names joined by two commas, hence this limit.
    auto key = in.String(3 * kMaxRecordName + 2);
    auto type = in.Word();
    auto line = in.Word();
    if (!key || !type || !line) return Fail("readal.dat ends inside an entry");
    if (*type != '%') return Fail("readal.dat holds an entry of unknown type");
    // An empty name would be written back as the end mark, losing every entry after it.
    if (key->empty()) return Fail("readal.dat holds an entry without a name");
    // A key that occurs twice ends up with the higher of its numbers.
    marks.Mark(*key, *line);
  }
  return marks;
}

}  // namespace nem
