// An engine on the headless platform with its game directory in a scratch folder, for running
// small scripts written in UTF-8 and reading back the message boxes they showed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "support/headless_test.h"
#include "text/null_text.h"

namespace nem::test {

// The text part of these tests: no window, but it says whether a window counts as current (the
// test sets it) and keeps the last story text and choices the interpreter handed over.
class RecordingText : public NullTextSystem {
 public:
  bool HasCurrentWindow() const override { return has_current_window; }
  void BeginText(const std::string& text, const std::string&, int) override { last_text = text; }
  void BeginChoice(const std::vector<std::string>& choices) override { last_choices = choices; }
  bool has_current_window = false;
  std::string last_text;
  std::vector<std::string> last_choices;
};

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest()
      : platform_(std::make_unique<platform::headless::HeadlessPlatform>(GameOptions(dir_.path()))),
        app_(std::make_unique<CAppBase>(*platform_)),
        nem_(std::make_unique<CNemBase>(*app_, Parts())) {
    nem_->resources.InitPaths(platform_->ProgramPath());
  }

  CNemBase& nem() { return *nem_; }
  RecordingText& text() { return *text_; }
  ScriptEngine& script() { return nem_->script; }

  // Fresh tables and no wait, then `utf8` loaded as the section START of script TEST (txt/TEST.TXT)
  // and run until it waits, ends or `max_steps` ran.
  void Run(std::string_view utf8, int max_steps = 100000) {
    script().ResetTables();
    script().wait_state = 0;
    WriteScript("TEST", "::START\n" + std::string(utf8));
    script().LoadScript("TEST");
    Continue(max_steps);
  }
  void Continue(int max_steps = 100000) {
    for (int k = 0; k < max_steps && !script().Halted() && script().wait_state == 0; ++k) {
      script().ExecuteStep();
    }
  }
  // A script file of the game directory, from UTF-8.
  void WriteScript(std::string_view name, std::string_view utf8) {
    WriteFile(dir_ / ("txt/" + std::string(name) + ".TXT"), Utf8ToSjis(utf8));
  }

  // The message boxes shown so far, "caption|text" in UTF-8.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& record : LogRecords(*platform_, "msgbox")) {
      out.push_back(record["caption"].get<std::string>() + "|" + record["text"].get<std::string>());
    }
    return out;
  }
  std::string LastBox() {
    auto boxes = Boxes();
    return boxes.empty() ? std::string() : boxes.back();
  }

  int32_t Int(std::string_view name) {
    const VarRecord* record = script().vars.Find(Utf8ToSjis(name));
    EXPECT_NE(record, nullptr) << name;
    return record ? record->i : 0;
  }
  std::string Text(std::string_view name) {
    const VarRecord* record = script().vars.Find(Utf8ToSjis(name));
    EXPECT_NE(record, nullptr) << name;
    return record ? SjisToUtf8(record->s) : std::string();
  }
  int32_t RegInt() {
    EXPECT_EQ(script().Reg().type, '%');
    return script().Reg().i;
  }

  EngineParts Parts() {
    EngineParts parts;
    parts.text = [this](const EngineServices&) {
      auto text = std::make_unique<RecordingText>();
      text_ = text.get();
      return text;
    };
    return parts;
  }

  TempDir dir_;
  RecordingText* text_ = nullptr;
  std::unique_ptr<platform::headless::HeadlessPlatform> platform_;
  std::unique_ptr<CAppBase> app_;
  std::unique_ptr<CNemBase> nem_;
};

}  // namespace nem::test
