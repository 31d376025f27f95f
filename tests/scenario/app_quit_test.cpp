// nem-run as a program: the close box asks the quit question and the game quits.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

// A status of -1 means the program could not be started or did not exit normally.
struct RunResult {
  int status = -1;
  std::vector<nlohmann::ordered_json> records;
};

// Runs the program through the shell and parses its standard output, one JSON record per line.
// Callers quote their paths and pass "--log -", which sends the records to that output.
RunResult RunNemRun(const std::string& args) {
  const std::string command = std::string(NEM_BINARY_DIR) + "/bin/nem-run " + args;
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // Called only after the output is read to its end, so the program cannot block on a full pipe.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // A line that is not JSON makes parse throw, so the test fails if anything else is printed.
    if (!line.empty()) result.records.push_back(nlohmann::ordered_json::parse(line));
  }
  return result;
}

TEST(NemRun, CloseBoxAsksTheQuitQuestionThenQuits) {
  test::TempDir game;
  // The script loops forever, so only the close request or the time limit can end the run.
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis("::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n"));
  test::WriteFile(game / "close.input", "1000 close\n");
  const RunResult run = RunNemRun("'" + game.path() + "' --until 5000 --input '" + (game / "close.input") + "' --log -");
  ASSERT_EQ(run.status, 0);

  std::vector<std::string> events;
  for (const auto& r : run.records) events.push_back(r["ev"]);
  ASSERT_FALSE(run.records.empty());
  EXPECT_EQ(run.records.front()["ev"], "caption");

  const auto question = std::find_if(run.records.begin(), run.records.end(), [](const auto& r) {
    return r["ev"] == "msgbox" && r["text"] == "終了してもよろしいですか？";
  });
  ASSERT_NE(question, run.records.end());
  EXPECT_EQ((*question)["caption"], "確認");
  // The close event is scripted at 1000 ms, so the question cannot come earlier.
  EXPECT_GE((*question)["t"].template get<int>(), 1000);
  // No --answer option is given here, so the question is answered with yes by default.
  EXPECT_EQ(run.records.back()["ev"], "quit");
  EXPECT_LT(run.records.back()["t"].template get<int>(), 5000) << "the game quit before the time limit";
}

TEST(NemRun, AnsweringNoKeepsTheGameRunningUntilTheLimit) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis("::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n"));
  test::WriteFile(game / "close.input", "1000 close\n");
  const RunResult run =
      RunNemRun("'" + game.path() + "' --until 3000 --answer no --input '" + (game / "close.input") + "' --log -");
  // Reaching the time limit also counts as a normal exit; only the missing quit record tells the
  // two endings apart.
  ASSERT_EQ(run.status, 0);
  for (const auto& r : run.records) EXPECT_NE(r["ev"], "quit");
}

}  // namespace
}  // namespace nem
