#include "platform/desktop_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <set>

namespace nem::platform {
namespace {

TEST(ResolveGameFolder, FollowsTheNameTheProgramWasStartedBy) {
  // A fake file system: these folders exist, these files are executables.
  const std::set<std::string> folders = {"/home/p/game", "/home/p/other", "/opt/bin", "/home/p"};
  const std::set<std::string> programs = {"/opt/bin/nem", "/home/p/game/nem"};
  struct Case {
    std::string argv0, cwd, path_env;
    std::vector<std::string> args;
    std::string want;  // empty: refused
  };
  const Case cases[] = {
      // The folder of the name as typed, not of what a link points to.
      {"./nem", "/home/p/game", "", {}, "/home/p/game"},
      {"/home/p/game/nem", "/", "", {}, "/home/p/game"},
      {"../game/./nem", "/home/p/other", "", {}, "/home/p/game"},
      {"game//nem", "/home/p", "", {}, "/home/p/game"},
      // A bare name was found through $PATH: its first entry holding it; empty entry = cwd.
      {"nem", "/home/p", "/usr/bin:/opt/bin:/home/p/game", {}, "/opt/bin"},
      {"nem", "/home/p/game", "/usr/bin::/opt/bin", {}, "/home/p/game"},
      {"nem", "/home/p", "/usr/bin", {}, ""},
      {"", "/home/p", "", {}, ""},
      // An explicit folder wins, relative to the working folder; it must be a folder.
      {"/opt/bin/nem", "/home/p", "", {"game"}, "/home/p/game"},
      {"/opt/bin/nem", "/home/p/game", "", {"../other/"}, "/home/p/other"},
      {"/opt/bin/nem", "/home/p", "", {"/home/p/game/."}, "/home/p/game"},
      {"/opt/bin/nem", "/home/p", "", {"missing"}, ""},
      {"/opt/bin/nem", "/home/p", "", {"game/nem"}, ""},
      {"/opt/bin/nem", "/home/p", "", {""}, ""},
      {"/opt/bin/nem", "/home/p", "", {"game", "other"}, ""},
      {"/nem", "/", "", {}, "/"},
  };
  for (const Case& c : cases) {
    const auto got = ResolveGameFolder(
        Invocation{c.argv0, c.cwd, c.path_env}, c.args,
        [&](const std::string& p) { return folders.contains(p); },
        [&](const std::string& p) { return programs.contains(p); });
    const std::string label = c.argv0 + " in " + c.cwd + (c.args.empty() ? "" : " with " + c.args[0]);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << label;
      if (!got) {
        EXPECT_FALSE(got.error().empty()) << label;
      }
    } else {
      ASSERT_TRUE(got.has_value()) << label << ": " << got.error();
      EXPECT_EQ(*got, c.want) << label;
    }
  }
}

TEST(AbsoluteFolder, NormalisesWithoutLeavingTheRoot) {
  EXPECT_EQ(AbsoluteFolder("/a/b", "../../../c"), "/c");
  EXPECT_EQ(AbsoluteFolder("/a", "/x/./y/../z/"), "/x/z");
  EXPECT_EQ(AbsoluteFolder("/", "."), "/");
}

TEST(TerminationWatch, ASignalSetsTheFlagInsteadOfEndingTheProcess) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    TerminationWatch watch;
    EXPECT_FALSE(watch.requested());
    ASSERT_EQ(::raise(sig), 0);
    EXPECT_TRUE(watch.requested()) << sig;
  }
  // Once the watch is gone the earlier handler is back: here one that the test installs.
  static bool seen = false;
  struct sigaction mine {
  }, before{};
  mine.sa_handler = [](int) { seen = true; };
  sigemptyset(&mine.sa_mask);
  sigaction(SIGTERM, &mine, &before);
  { TerminationWatch watch; }
  ::raise(SIGTERM);
  EXPECT_TRUE(seen);
  sigaction(SIGTERM, &before, nullptr);
}

TEST(ProgramIcon, IsARoundOpaqueBadgeWithALightLetter) {
  for (const int32_t size : {16, 32, 64}) {
    const std::vector<uint32_t> icon = ProgramIcon(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size * size));
    const auto at = [&](int32_t x, int32_t y) { return icon[static_cast<size_t>(y) * size + x]; };
    EXPECT_EQ(at(0, 0) >> 24, 0u) << size;  // corners transparent
    EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u) << size;
    EXPECT_EQ(at(size / 2, size / 8) >> 24, 255u) << size;                 // inside the disc opaque
    EXPECT_GT((at(size * 32 / 100, size / 2) >> 8) & 0xFF, 200u) << size;  // the N's left stroke
    EXPECT_LT(at(size / 2, size * 3 / 20) & 0xFF, 255u) << size;           // the disc is not white
  }
  EXPECT_EQ(ProgramIcon(32), ProgramIcon(32));
}

}  // namespace
}  // namespace nem::platform
