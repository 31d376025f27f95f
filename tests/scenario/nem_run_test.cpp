// nem-run's own failures: what it reports before or after a run, and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

int RunStatus(const std::string& args) {
  const std::string command = std::string(NEM_BINARY_DIR) + "/bin/nem-run " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NemRunFailures, AnOutputThatCannotBeCreatedStopsTheRunBeforeItStarts) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n"));
  for (const char* output : {"--log", "--audio"}) {
    // With no run there is no shot either; the default time limit would otherwise play ten minutes.
    EXPECT_EQ(RunStatus("'" + game.path() + "' " + output + " '" + (game / "missing/out") + "' --shot 100='" +
                        (game / "shot.png") + "'"),
              1)
        << output;
    EXPECT_FALSE(std::filesystem::exists(game / "shot.png")) << output;
  }
}

TEST(NemRunFailures, AScriptLoopingOnABoxEndsTheRunWithAnError) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT",
                  "::START\r\n%dbg = 1\r\n^wh(1==1)\r\ndebug(1)\r\n^endw\r\n::END\r\n");
  const std::string log = game / "log.jsonl";
  EXPECT_EQ(RunStatus("'" + game.path() + "' --log '" + log + "'"), 3);
  const std::string text = test::ReadFile(log);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 10000) << "the caption, then the boxes";
}

}  // namespace
}  // namespace nem
