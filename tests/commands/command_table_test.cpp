#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/script_fixture.h"

namespace nem::test {
namespace {

using CommandTableTest = ScriptTest;

TEST(CommandTable, EveryNumberAndNameAppearsOnce) {
  std::set<int> numbers;
  std::set<std::string_view> names;
  for (const CommandRow& row : CommandTable()) {
    EXPECT_TRUE(row.number >= 0 && row.number < kCommandCount) << row.name;
    EXPECT_TRUE(numbers.insert(row.number).second) << row.number;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_FALSE(row.handler && (row.flags & kCmdNoOp))
        << row.name << " has a handler but is marked as doing nothing";
  }
}

// A named command whose work is not built yet says so, once per run; the names that do nothing by
// design and the unnamed numbers stay silent.
TEST_F(CommandTableTest, UnbuiltCommandsSayThatOnceAndNoOpsStaySilent) {
  Run("nop\nmenu\nprint\ndummy\nsnap\n");
  EXPECT_TRUE(Boxes().empty()) << LastBox();

  Run("bgmon\nbgmon\nslct\n");
  const std::vector<std::string> expected = {"デバッグ|コマンド bgmon にはまだ対応していません。",
                                             "デバッグ|コマンド slct にはまだ対応していません。"};
  EXPECT_EQ(Boxes(), expected);
}

}  // namespace
}  // namespace nem::test
