#include <gtest/gtest.h>

#include "nemtool/families.h"
#include "resource/huffman.h"
#include "tool_dir.h"

namespace nem::tool {
namespace {

TEST(ScrToolTest, CompiledScriptIsTheHuffmanCodedText) {
  testing::ToolDir dir;
  const std::string text = "::START\r\n\x82\xa0\x82\xa2@P\r\n^ret\r\n::END\r\n";
  dir.Write("START.TXT", text);
  ASSERT_TRUE(ScrCompile(dir / "START.TXT", dir / "START.scr"));
  const std::string coded = dir.Read("START.scr");
  auto plain = HuffmanDecodeAll(std::span(reinterpret_cast<const uint8_t*>(coded.data()), coded.size()));
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), text);
  ASSERT_TRUE(ScrDecompile(dir / "START.scr", dir / "BACK.TXT"));
  EXPECT_EQ(dir.Read("BACK.TXT"), text);

  // The length 14 keeps the zero byte and the text after it in the string. "::START" and the line
  // end take 9 bytes, so the zero sits at offset 9.
  dir.Write("ZERO.TXT", std::string("::START\r\n\0rest", 14));  // the engine would stop at the zero
  auto refused = ScrCompile(dir / "ZERO.TXT", dir / "ZERO.scr");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("offset 9"), std::string::npos);
  EXPECT_FALSE(dir.Exists("ZERO.scr"));
}

}  // namespace
}  // namespace nem::tool
