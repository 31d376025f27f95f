/*
 * Exercises PosixFiles on real temporary folders, then InstanceLock and OpenWithDesktop. Paths may
 * come in any letter case, with either slash and with Shift-JIS names, and must reach the one
 * matching UTF-8 entry on disk. Files are opened by mode and then read, written, truncated or
 * locked through the returned handle. The lock tests fork, because exclusion has to hold between
 * processes as well as between handles of one process.
 */
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix_system.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem::platform {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(PosixFiles, FindsFoldersAndFilesWhateverTheirCase) {
  TempDir dir;
  WriteFile(dir / "GRP/Sub/Bg01.BMP", "pic");
  WriteFile(dir / "txt/start.txt", "scr");
  PosixFiles files;
  struct Case {
    std::string path;
    std::string resolved;
  };
  const Case cases[] = {
      {"GRP/Sub/Bg01.BMP", "GRP/Sub/Bg01.BMP"},
      {"grp/sub/bg01.bmp", "GRP/Sub/Bg01.BMP"},
      {"Grp\\SUB\\bg01.Bmp", "GRP/Sub/Bg01.BMP"},  // '\' separates folders too
      {"TXT/START.TXT", "txt/start.txt"},
      {"grp/missing/x.bmp", "GRP/missing/x.bmp"},  // the missing rest is kept as given
  };
  for (const Case& c : cases) {
    // Resolve returns the spelling found on disk, not the one asked for, so the results are
    // compared as exact strings.
    EXPECT_EQ(files.Resolve(dir / c.path), dir / c.resolved) << c.path;
  }
  auto file = files.Open(dir / "grp\\sub\\BG01.bmp", OpenMode::kRead);
  ASSERT_TRUE(file);
  // The zeroed buffer is larger than the file, so the three bytes read are already a terminated
  // string.
  char buf[8] = {};
  EXPECT_EQ(file->Read(buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf), "pic");
  EXPECT_TRUE(files.IsDirectory(dir / "grp/SUB"));
  EXPECT_FALSE(files.Exists(dir / "grp/sub/bg02.bmp"));
  EXPECT_FALSE(files.Open(dir / "grp/sub", OpenMode::kRead)) << "a folder is not a file";
}

TEST(PosixFiles, SeesFilesCreatedAfterAnEarlierLookup) {
  TempDir dir;
  PosixFiles files;
  // This failed lookup comes first on purpose: if its result were remembered, the checks after the
  // folder is created would fail.
  EXPECT_FALSE(files.Exists(dir / "SAVE/file01.dat"));
  ASSERT_TRUE(files.CreateDirectory(dir / "save"));
  EXPECT_TRUE(files.CreateDirectory(dir / "SAVE")) << "an existing folder is fine";
  {
    // The block closes the handle before the file is renamed and listed. kCreateNew refuses a name
    // that exists in another case, as the second attempt below shows.
    auto out = files.Open(dir / "SAVE/FILE01.DAT", OpenMode::kCreateNew);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Write("abcd", 4), 4);
    EXPECT_TRUE(out->Flush());
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "save/FILE01.DAT")) << "created in the existing folder";
  EXPECT_FALSE(files.Open(dir / "save/file01.dat", OpenMode::kCreateNew)) << "exists already";
  // The source is matched without regard to case, as the file on disk is FILE01.DAT, but the new
  // name is stored as given. The single entry listed below shows that the old name is gone.
  EXPECT_TRUE(files.Rename(dir / "save/file01.dat", dir / "save/file02.dat"));
  EXPECT_TRUE(files.Exists(dir / "Save/File02.dat"));
  const auto entries = files.List(dir / "SAVE");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "file02.dat");
  EXPECT_EQ(entries[0].size, 4u);
  EXPECT_TRUE(files.Remove(dir / "save/FILE02.DAT"));
  EXPECT_TRUE(files.List(dir / "save").empty());
}

TEST(PosixFiles, ShiftJisNamesBecomeUtf8OnDisk) {
  TempDir dir;
  PosixFiles files;
  const std::string sjis_name = Utf8ToSjis("セーブ.dat");
  {
    // The name goes in as Shift-JIS bytes, and the check below looks for its UTF-8 form on disk.
    auto out = files.Open(dir / sjis_name, OpenMode::kCreateAlways);
    ASSERT_TRUE(out);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "セーブ.dat"));
  const auto entries = files.List(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, sjis_name) << "listed in Shift-JIS, as the engine compares names";
}

TEST(PosixFiles, ShiftJisCharactersEndingIn0x5CStayWhole) {
  // 表 and ソ end with the byte of a backslash; folders with UTF-8 names ending a character with
  // bytes that look like Shift-JIS lead bytes (あ) are still split where the separators are.
  TempDir dir;
  PosixFiles files;
  const std::string folder = dir / "あ";
  ASSERT_TRUE(files.CreateDirectory(folder));
  const std::string name = Utf8ToSjis("表ソ.bmp");
  // Confirms the premise of the test: the second byte of 表 in Shift-JIS is 0x5C, so a bytewise
  // split at '\\' would cut the name there.
  ASSERT_EQ(name[1], '\\');
  {
    // One path mixes a UTF-8 folder, a real backslash separator and a Shift-JIS file name, so each
    // part has to be recognised by itself.
    auto out = files.Open(folder + "\\" + name, OpenMode::kCreateAlways);
    ASSERT_TRUE(out);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "あ/表ソ.bmp"));
  EXPECT_TRUE(files.Exists(folder + "/" + Utf8ToSjis("表ソ.BMP")));
}

TEST(PosixFiles, ReadWriteSeekTruncate) {
  TempDir dir;
  PosixFiles files;
  auto f = files.Open(dir / "a.bin", OpenMode::kOpenAlways);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Write("0123456789", 10), 10);
  EXPECT_EQ(f->Size(), 10u);
  // The write left the position at 10. From 4, a read of up to 16 bytes gives the 6 that remain.
  ASSERT_TRUE(f->Seek(4));
  EXPECT_EQ(f->Tell(), 4u);
  char buf[16] = {};
  EXPECT_EQ(f->Read(buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf), "456789");
  EXPECT_TRUE(f->Truncate(3));
  EXPECT_EQ(f->Size(), 3u);
  // kReadWrite needs an existing file, unlike kOpenAlways above, which created a.bin.
  EXPECT_FALSE(files.Open(dir / "missing", OpenMode::kReadWrite));
}

TEST(PosixFiles, ByteRangeLocksExcludeOtherHandles) {
  TempDir dir;
  PosixFiles files;
  auto first = files.Open(dir / "system.dat", OpenMode::kCreateAlways);
  // Both handles belong to this process, so a lock must belong to its handle. Classic POSIX record
  // locks belong to the process: they would not conflict here, and closing any descriptor of the
  // file would drop them.
  auto second = files.Open(dir / "SYSTEM.DAT", OpenMode::kReadWrite);
  ASSERT_TRUE(first && second);
  // The arguments are offset and length: this holds bytes 0 to 99, so 50 to 59 collides and 100 to
  // 109 does not.
  ASSERT_TRUE(first->LockRange(0, 100));
  EXPECT_FALSE(second->LockRange(50, 10)) << "overlapping range held by the other handle";
  EXPECT_TRUE(second->LockRange(100, 10)) << "the range next to it is free";
  {
    // Closing a third handle of the same file must not drop the first handle's lock.
    auto third = files.Open(dir / "system.dat", OpenMode::kRead);
  }
  EXPECT_FALSE(second->LockRange(0, 1));
  EXPECT_TRUE(first->UnlockRange(0, 100));
  EXPECT_TRUE(second->LockRange(0, 100));

  // Another process sees the lock as well.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixFiles child_files;
    auto f = child_files.Open(dir / "system.dat", OpenMode::kReadWrite);
    // Exit code 0 means the file opened and the lock was refused, since the parent's second handle
    // holds bytes 0 to 99. _exit skips destructors and exit handlers, so the child neither cleans
    // up the parent's folder nor runs on into other tests.
    _exit(f && !f->LockRange(10, 10) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(InstanceLock, ASecondProcessCannotTakeIt) {
  // The process id keeps test runs going on at the same time from competing for one lock.
  const std::string name = "nem-test-instance-" + std::to_string(getpid());
  InstanceLock lock;
  ASSERT_TRUE(lock.Acquire(name));
  // Forks a new child for each call. A lock the child gets ends with its process, so asking does
  // not keep the name taken.
  auto child_can_acquire = [&] {
    const pid_t child = fork();
    if (child == 0) {
      InstanceLock other;
      _exit(other.Acquire(name) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(child_can_acquire());
  lock.Release();
  EXPECT_TRUE(child_can_acquire());
  ::unlink(InstanceLock::PathFor(name).c_str());
}

TEST(InstanceLock, NamesStayInsideTheLockFolder) {
  const std::string path = InstanceLock::PathFor("../../etc/x");
  EXPECT_EQ(path.find("/../"), std::string::npos);
  // Each slash of the name becomes an underscore, so it stays one path component. A bare ".." also
  // gets a leading underscore, giving "_...lock".
  EXPECT_NE(path.find(".._.._etc_x.lock"), std::string::npos) << path;
  const std::string dots = InstanceLock::PathFor("..");
  EXPECT_TRUE(dots.ends_with("_...lock")) << dots;
  EXPECT_EQ(dots.find("/../"), std::string::npos) << dots;
}

TEST(InstanceLock, SharedFolderLocksAreTheUsersOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied because changing the environment may invalidate the pointer from getenv. Later the
  // pointer is only tested for null, which tells an unset variable from an empty one.
  const std::string saved = runtime ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  // /tmp is shared between users, so the user id goes into the name. The runtime directory is per
  // user and needs no prefix. PathFor must read the variable on each call for both results to
  // hold.
  EXPECT_EQ(InstanceLock::PathFor("game"), "/tmp/" + std::to_string(::getuid()) + "-game.lock");
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(InstanceLock::PathFor("game"), "/run/user/1000/game.lock");
  if (runtime)
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(OpenWithDesktop, RefusesWhatLooksLikeAnOption) {
  EXPECT_FALSE(OpenWithDesktop("--help"));
  EXPECT_FALSE(OpenWithDesktop(""));
}

}  // namespace
}  // namespace nem::platform
