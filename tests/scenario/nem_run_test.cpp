// nem-run's own failures: what it reports before or after a run, and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

TEST(NemRunFailures, ALogThatCannotBeCreatedStopsTheRunBeforeItStarts) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n"));
  // With no run there is no shot either; the default time limit would otherwise play ten minutes.
  EXPECT_EQ(RunStatus("'" + game.path() + "' --log '" + (game / "missing/log.jsonl") + "' --shot 100='" +
                      (game / "shot.png") + "'"),
            1);
  EXPECT_FALSE(std::filesystem::exists(game / "shot.png"));
}

}  // namespace
}  // namespace nem
