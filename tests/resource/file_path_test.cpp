/*
 * Checks how FilePath splits a path into drive, directory, name and extension, and how its setters
 * rebuild the full path from them. Only strings are involved; no file is touched. The setters work
 * on the state left by earlier calls, so the steps inside a test build on each other. A change
 * that would make the path too long returns false and leaves the old path in place.
 */
#include "resource/file_path.h"

#include <gtest/gtest.h>

namespace nem {
namespace {

TEST(FilePathTest, SplitsIntoDriveDirectoryNameAndExtension) {
  // Both '/' and '\' separate folders, and only the last dot starts the extension. In the last
  // case 0x82 could be a Shift-JIS lead byte, yet the '/' after it still separates.
  struct Case {
    std::string full, drive, directory, name, extension;
  } cases[] = {
      {"C:\\game\\nem.exe", "C:", "\\game\\", "nem", ".exe"},
      {"/home/u/game/nem", "", "/home/u/game/", "nem", ""},
      {"/home/u/game/", "", "/home/u/game/", "", ""},
      {"a.b.cmp", "", "", "a.b", ".cmp"},
      {"/g/\xe6\x97\xa5/x\\y.bmp", "", "/g/\xe6\x97\xa5/x\\", "y", ".bmp"},  // UTF-8 folder
      // Shift-JIS 0x95 0x5C holds a '\' byte as its trail: it stays part of the name.
      {"C:\\grp\\\x95\x5C.bmp", "C:", "\\grp\\", "\x95\x5C", ".bmp"},
      {"/g/\xe3\x81\x82/\x95\x5C", "", "/g/\xe3\x81\x82/", "\x95\x5C", ""},
  };
  for (const Case& c : cases) {
    FilePath p(c.full);
    EXPECT_EQ(p.full(), c.full);
    EXPECT_EQ(p.drive(), c.drive) << c.full;
    EXPECT_EQ(p.directory(), c.directory) << c.full;
    EXPECT_EQ(p.name(), c.name) << c.full;
    EXPECT_EQ(p.extension(), c.extension) << c.full;
    EXPECT_EQ(p.FolderText(), c.drive + c.directory);
    EXPECT_EQ(p.FileText(), c.name + c.extension);
  }
}

TEST(FilePathTest, ComposesPaths) {
  FilePath p("C:\\game\\nem.exe");
  // The folder goes in behind the existing directory and before the file name, with its closing
  // backslash added.
  EXPECT_TRUE(p.AppendFolder("save"));
  EXPECT_EQ(p.full(), "C:\\game\\save\\nem.exe");
  // A backslash already at the end is not doubled.
  EXPECT_TRUE(p.AppendFolder("bmp\\"));
  EXPECT_EQ(p.full(), "C:\\game\\save\\bmp\\nem.exe");
  EXPECT_TRUE(p.SetFileName("pic.01.bmp"));
  EXPECT_EQ(p.FileText(), "pic.01.bmp");
  EXPECT_EQ(p.extension(), ".bmp");
  // The dot is optional in the argument, and only the last extension is replaced: "pic.01" keeps
  // its own dot.
  EXPECT_TRUE(p.SetExtension("cmp"));
  EXPECT_EQ(p.full(), "C:\\game\\save\\bmp\\pic.01.cmp");
  EXPECT_TRUE(p.SetExtension(".abm"));
  EXPECT_EQ(p.FileText(), "pic.01.abm");
  EXPECT_TRUE(p.SetExtension(""));
  EXPECT_EQ(p.full(), "C:\\game\\save\\bmp\\pic.01");
  EXPECT_TRUE(p.SetFileName("..\\sub\\only.txt"));  // only the file part is taken
  EXPECT_EQ(p.full(), "C:\\game\\save\\bmp\\only.txt");

  FilePath folder("/g/");
  EXPECT_TRUE(folder.AppendFolder("\x95\x5C"));  // ends in a trail byte, not a separator
  EXPECT_EQ(folder.full(), "/g/\x95\x5C\\");
}

TEST(FilePathTest, PathsLongerThan260CharactersAreRefused) {
  const std::string folder = "C:\\" + std::string(250, 'd') + "\\";  // 254 characters
  FilePath p(folder + "ab.c");                                       // 258
  ASSERT_EQ(p.full().size(), 258u);
  EXPECT_TRUE(p.SetExtension(".cd"));   // 259
  EXPECT_TRUE(p.SetExtension(".cde"));  // exactly 260
  EXPECT_EQ(p.full().size(), 260u);
  const std::string before = p.full();
  EXPECT_FALSE(p.SetExtension(".cdef"));  // 261
  EXPECT_EQ(p.full(), before);
  EXPECT_EQ(p.extension(), ".cde");  // parts split again from the unchanged path
  // Would need 262 characters: the folder name and its separator.
  EXPECT_FALSE(p.AppendFolder("x"));
  EXPECT_EQ(p.directory(), "\\" + std::string(250, 'd') + "\\");
  // 254 for the folder plus 15 for the name makes 269.
  EXPECT_FALSE(p.SetFileName("longer-name.bmp"));
  EXPECT_EQ(p.FileText(), "ab.cde");

  FilePath q("short");
  EXPECT_FALSE(q.Set(std::string(261, 'x')));
  EXPECT_EQ(q.full(), "short");
  EXPECT_TRUE(q.Set(std::string(260, 'x')));
}

}  // namespace
}  // namespace nem
