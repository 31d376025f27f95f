// list encode|decode: the gallery ("cglist%02d.dat") and recollection ("hmlist%02d.dat") list
// files from and to a text form a game maker can write:
//   cg: one picture a line, "GROUP NAME" (the entries of a group on consecutive lines)
//   hm: one scene a line, "SCENE NAME"
// Names are written in UTF-8 and stored in Shift-JIS; '#' starts a comment.
#include <CLI/CLI.hpp>
#include <sstream>

#include "nemtool/families.h"
#include "platform/sjis.h"
#include "screens/gallery_lists.h"

namespace nem::tool {

namespace {

// One entry of the text form, before it is known whether the value is a group or a scene.
struct Line {
  // Line in the source text, counted from 1, kept for errors found after parsing.
  int number;
  int32_t value;
  std::string name;  // Shift-JIS
};

// Splits the text into entries and stops at the first bad line. Fields are separated by any
// whitespace, so the carriage return of a Windows line end is dropped too. A text with no entries
// gives an empty list, not an error.
Result<std::vector<Line>> ParseLines(std::string_view text) {
  std::vector<Line> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Cut before the fields are split, so a comment may also follow an entry; for the same reason
    // a name cannot contain '#'.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    std::string value, name, extra;
    if (!(fields >> value)) continue;  // empty or comment only
    const std::string where = "line " + std::to_string(number) + ": ";
    // Exactly two fields are accepted: "5" fails on the missing name and "5 a b" on the extra
    // field.
    if (!(fields >> name) || (fields >> extra)) return Failure(where + "write a number and a picture name");
    int32_t number_value = 0;
    try {
      size_t used = 0;
      const long long v = std::stoll(value, &used);
      // stoll stops quietly at the first character it cannot use, so "12x" gives 12 with used at 2
      // of 3 characters and is refused. 3000000000 parses but does not fit 32 bits. The throw
      // lands in the handler below, together with stoll's own exceptions.
      if (used != value.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range(value);
      number_value = static_cast<int32_t>(v);
    } catch (const std::exception&) {
      return Failure(where + "\"" + value + "\" is not a number");
    }
    auto sjis = Utf8TextToSjis(name);
    if (!sjis) return Failure(where + sjis.error());
    // Measured after conversion, since the limit applies to the stored bytes: a kana takes three
    // bytes in UTF-8 but two in Shift-JIS.
    if (sjis->size() >= kListNameBytes)
      return Failure(where + "the name is longer than 31 bytes in Shift-JIS");
    lines.push_back({number, number_value, std::move(*sjis)});
  }
  return lines;
}

}  // namespace

// Both kinds share the parser, and the kind decides what the number means. The text is therefore
// parsed first, and a bad line is reported before an unknown kind.
Result<std::vector<uint8_t>> ListEncode(const std::string& kind, std::string_view text) {
  auto lines = ParseLines(text);
  if (!lines) return Failure(lines.error());
  if (kind == "cg") {
    std::vector<CgEntry> entries;
    std::vector<int32_t> closed;
    for (const Line& line : *lines) {
      // A change of value closes the previous group. For the groups 1, 1, 2, 1 the third line
      // closes 1 and the fourth closes 2, then finds 1 among the closed ones and is refused.
      if (!entries.empty() && entries.back().group != line.value) closed.push_back(entries.back().group);
      if (std::find(closed.begin(), closed.end(), line.value) != closed.end()) {
        return Failure("line " + std::to_string(line.number) + ": group " + std::to_string(line.value) +
                       " was already closed by another group; keep a group's pictures on consecutive lines");
      }
      entries.push_back({line.name, 0, line.value});
    }
    return EncodeCgList(entries);
  }
  if (kind == "hm") {
    std::vector<SceneEntry> entries;
    // Scene numbers are taken in the order given, with no check for repeats.
    for (const Line& line : *lines) entries.push_back({line.name, 0, line.value});
    return EncodeSceneList(entries);
  }
  return Failure("the list kind is cg or hm, not " + kind);
}

// The heading starts with '#', so ListEncode skips it when the text is fed back.
Result<std::string> ListDecode(const std::string& kind, std::span<const uint8_t> bytes) {
  std::string text = kind == "cg" ? "# GROUP NAME\n" : "# SCENE NAME\n";
  // Appends one "number name" line, or passes on the error of a name that cannot be converted,
  // which abandons the whole text.
  auto add = [&text](int32_t value, const std::string& name) -> Result<void> {
    auto utf8 = SjisTextToUtf8(name);
    if (!utf8) return Failure(utf8.error());
    text += std::to_string(value) + ' ' + *utf8 + '\n';
    return {};
  };
  if (kind == "cg") {
    auto list = DecodeCgList(bytes);
    if (!list) return Failure(list.error());
    for (const CgEntry& e : list->entries)
      if (auto ok = add(e.group, e.name); !ok) return Failure(ok.error());
    return text;
  }
  if (kind == "hm") {
    auto list = DecodeSceneList(bytes);
    if (!list) return Failure(list.error());
    for (const SceneEntry& e : *list)
      if (auto ok = add(e.scene, e.name); !ok) return Failure(ok.error());
    return text;
  }
  return Failure("the list kind is cg or hm, not " + kind);
}

void AddListCommands(CLI::App& app) {
  CLI::App* list =
      app.add_subcommand("list", "gallery and recollection list files (cglist/hmlist) from and to text");
  list->require_subcommand(1);
  struct Args {
    std::string kind, in, out;
  };
  // Shared by both subcommands, of which exactly one runs. The options write into it during
  // parsing, after this function has returned, so the callbacks hold it by shared pointer.
  auto args = std::make_shared<Args>();
  CLI::App* encode = list->add_subcommand("encode", "text -> list file");
  CLI::App* decode = list->add_subcommand("decode", "list file -> text");
  for (CLI::App* sub : {encode, decode}) {
    sub->add_option("kind", args->kind, "cg (cglistNN.dat) or hm (hmlistNN.dat)")
        ->required()
        ->check(CLI::IsMember({"cg", "hm"}));
    sub->add_option("in", args->in, "input file")->required();
    sub->add_option("out", args->out, "output file")->required();
  }
  encode->callback([args] {
    auto text = ReadFileBytes(args->in);
    // Check takes only a Result without a value, hence the conversion. It throws on failure, so
    // text is dereferenced below only when it holds the file's bytes.
    Check(text ? Result<void>{} : Failure(text.error()));
    auto bytes =
        ListEncode(args->kind, std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    // ListEncode knows line numbers but not the file, so the input path is put in front; the read
    // error above already names it.
    Check(bytes ? Result<void>{} : Failure(args->in + ": " + bytes.error()));
    Check(WriteFileBytes(args->out, *bytes));
  });
  decode->callback([args] {
    auto bytes = ReadFileBytes(args->in);
    Check(bytes ? Result<void>{} : Failure(bytes.error()));
    auto text = ListDecode(args->kind, *bytes);
    Check(text ? Result<void>{} : Failure(args->in + ": " + text.error()));
    // Reached only after the whole list was decoded, so a bad list file leaves an existing output
    // as it was.
    Check(WriteFileBytes(args->out, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size())));
  });
}

}  // namespace nem::tool
