// aos pack|list|extract: .AOS archives. A packed archive is laid out as the engine reads it: the
// 273-byte header (bytes 0-3 "NEMA", bytes 12-27 "nem archive 1" zero-padded, data start at 4,
// index size at 8), the 40-byte entries in the order the files were given, then the members'
// bytes one after the other, so member offsets count from the end of the index.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

#include "nemtool/families.h"
#include "platform/posix_files.h"
#include "platform/sjis.h"
#include "resource/arc.h"

namespace nem::tool {
namespace {

// The member name of a file: its base name in Shift-JIS (the engine asks for Shift-JIS names).
Result<std::string> MemberName(const std::string& file) {
  const std::string base = std::filesystem::path(file).filename().string();
  if (base.empty()) return Fail(file + ": no file name");
  std::string sjis = base;
  if (IsValidUtf8(base) && !Utf8ToSjisStrict(base, sjis))
    return Fail(file + ": the name cannot be written in Shift-JIS");
  if (sjis.size() > 31) {
    return Fail(file + ": the member name is " + std::to_string(sjis.size()) +
                " bytes in Shift-JIS; an archive entry holds at most 31");
  }
  return sjis;
}

// Names compare as the engine's lookup compares them: ASCII letters without regard to case.
std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return text;
}

void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Result<void> OpenArchive(CArc& arc, const std::string& archive) {
  if (!arc.Open(archive)) return Fail(archive + ": missing, unreadable or not an archive");
  return {};
}

// A member name as a file name of its own in the output folder: no folders, no way out.
bool SafeFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

Result<void> AosPack(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<std::string> names;
  std::unordered_map<std::string, size_t> seen;  // member name, lower-cased -> file
  for (const std::string& file : files) {
    auto name = MemberName(file);
    if (!name) return Fail(name.error());
    const auto [it, fresh] = seen.emplace(LowerAscii(*name), names.size());
    if (!fresh)
      return Fail(files[it->second] + " and " + file + " would be the same member (names ignore case)");
    names.push_back(*name);
  }
  const size_t index_size = names.size() * CArc::kEntrySize;
  std::vector<uint8_t> head(CArc::kHeaderSize + index_size, 0);
  std::memcpy(head.data(), "NEMA", 4);
  std::memcpy(head.data() + 12, "nem archive 1", 13);
  PutLe32(head, 4, static_cast<uint32_t>(head.size()));
  PutLe32(head, 8, static_cast<uint32_t>(index_size));

  // The members are copied through one small buffer into a temporary file beside the archive,
  // which replaces it once complete: the archive is never held in memory, and a failed run
  // leaves no half-written archive. The index is written last, with the sizes actually copied.
  const std::string temp = archive + ".tmp" + std::to_string(::getpid());
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("cannot create " + archive);
  auto fail = [&](const std::string& message) -> Result<void> {
    out.close();
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return Fail(message);
  };
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  std::vector<char> buffer(1 << 20);
  uint64_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    if (std::filesystem::is_directory(files[i], ec)) return fail(files[i] + " is a folder, not a file");
    std::ifstream in(files[i], std::ios::binary);
    if (!in) return fail("cannot open " + files[i]);
    uint64_t size = 0;
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<size_t>(in.gcount());
      if (got == 0) break;
      size += got;
      if (offset + size > 0xFFFFFFFFull)
        return fail(archive + ": the members do not fit the 4 GiB an archive entry can address");
      out.write(buffer.data(), static_cast<std::streamsize>(got));
      if (!out) return fail("cannot write " + archive);
    }
    if (in.bad()) return fail("cannot read " + files[i]);
    const size_t at = CArc::kHeaderSize + i * CArc::kEntrySize;
    std::memcpy(head.data() + at, names[i].data(), names[i].size());
    PutLe32(head, at + 32, static_cast<uint32_t>(offset));
    PutLe32(head, at + 36, static_cast<uint32_t>(size));
    offset += size;
  }
  out.seekp(0);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  out.flush();
  if (!out) return fail("cannot write " + archive);
  out.close();
  if (!out) return fail("cannot write " + archive);
  std::error_code ec;
  std::filesystem::rename(temp, archive, ec);
  if (ec) return fail("cannot write " + archive);
  return {};
}

Result<std::vector<AosEntry>> AosList(const std::string& archive) {
  platform::PosixFiles files;
  CArc arc(&files);
  if (auto ok = OpenArchive(arc, archive); !ok) return Fail(ok.error());
  std::vector<AosEntry> entries;
  for (int i = 0; i < arc.GetCount(); ++i) {
    entries.push_back({SjisToUtf8(arc.EntryName(i)), arc.EntryOffset(i), arc.EntrySize(i)});
  }
  return entries;
}

Result<void> AosExtract(const std::string& archive, const std::string& outdir,
                        const std::vector<std::string>& names) {
  platform::PosixFiles files;
  CArc arc(&files);
  if (auto ok = OpenArchive(arc, archive); !ok) return Fail(ok.error());
  std::vector<int> chosen;
  if (names.empty()) {
    for (int i = 0; i < arc.GetCount(); ++i) chosen.push_back(i);
  } else {
    for (const std::string& name : names) {
      std::string sjis;
      const int found = Utf8ToSjisStrict(name, sjis) ? arc.Find(sjis) : arc.Find(name);
      if (found < 0) return Fail(archive + ": no member named " + name);
      if (std::find(chosen.begin(), chosen.end(), found) == chosen.end()) chosen.push_back(found);
    }
  }
  // Two members of one name would land in one file, the later silently replacing the earlier;
  // which of them the engine reads depends on its earlier lookups, so neither is the right one.
  std::unordered_map<std::string, int> seen;  // file name, lower-cased -> entry
  for (int i : chosen) {
    const auto [it, fresh] = seen.emplace(LowerAscii(SjisToUtf8(arc.EntryName(i))), i);
    if (!fresh) {
      return Fail(archive + ": the members " + std::to_string(it->second) + " and " + std::to_string(i) +
                  " are both named " + SjisToUtf8(arc.EntryName(it->second)) + " (names ignore case)");
    }
  }
  for (int i : chosen) {
    if (!SafeFileName(SjisToUtf8(arc.EntryName(i)))) {
      return Fail(archive + ": refusing the member name \"" + SjisToUtf8(arc.EntryName(i)) +
                  "\", which is not a plain file name");
    }
    // A damaged index may claim gigabytes: nothing is allocated for bytes the file does not hold.
    if (!arc.MemberInFile(i)) {
      return Fail(archive + ": the member " + SjisToUtf8(arc.EntryName(i)) + " (offset " +
                  std::to_string(arc.EntryOffset(i)) + ", " + std::to_string(arc.EntrySize(i)) +
                  " bytes) runs past the end of the archive");
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  if (!std::filesystem::is_directory(outdir)) return Fail("cannot create the folder " + outdir);
  for (int i : chosen) {
    const std::string name = SjisToUtf8(arc.EntryName(i));
    std::vector<uint8_t> data(arc.EntrySize(i));
    // Read by position, not by name, so duplicate names each come out as stored.
    platform::File* file = arc.SeekMember(arc.EntryName(i));
    const uint64_t position = static_cast<uint64_t>(arc.data_start()) + arc.EntryOffset(i);
    if (!file || !file->Seek(position) ||
        (!data.empty() && arc.Read(data.data(), data.size()) != static_cast<int64_t>(data.size()))) {
      return Fail(archive + ": cannot read the member " + name);
    }
    // Never through a link that sits in the output folder.
    const std::string path = (std::filesystem::path(outdir) / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot create " + path);
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != data.size()) return Fail("cannot write " + path);
  }
  return {};
}

void AddAosCommands(CLI::App& app) {
  CLI::App* aos = app.add_subcommand("aos", ".AOS archives");
  aos->require_subcommand(1);
  auto archive = std::make_shared<std::string>();
  auto outdir = std::make_shared<std::string>();
  auto list = std::make_shared<std::vector<std::string>>();

  CLI::App* pack = aos->add_subcommand("pack", "pack FILE... into ARCHIVE (member name = base name)");
  pack->add_option("ARCHIVE", *archive)->required();
  pack->add_option("FILE", *list)->required();
  pack->callback([archive, list] { Check(AosPack(*archive, *list)); });

  CLI::App* show =
      aos->add_subcommand("list", "print name, offset (from the data start) and size of each member");
  show->add_option("ARCHIVE", *archive)->required();
  show->callback([archive] {
    auto entries = AosList(*archive);
    if (!entries) throw ToolError(entries.error());
    for (const AosEntry& e : *entries) std::cout << e.name << '\t' << e.offset << '\t' << e.size << '\n';
  });

  CLI::App* extract = aos->add_subcommand("extract", "write the members (all, or NAME...) into OUTDIR");
  extract->add_option("ARCHIVE", *archive)->required();
  extract->add_option("OUTDIR", *outdir)->required();
  extract->add_option("NAME", *list);
  extract->callback([archive, outdir, list] { Check(AosExtract(*archive, *outdir, *list)); });
}

}  // namespace nem::tool
