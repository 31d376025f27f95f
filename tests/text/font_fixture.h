// A renderer on the faces installed on this machine (the project's set-up installs the IPA
// faces), with its messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"

namespace nem::test {

struct RecordedBox {
  std::string caption, text;  // Shift-JIS
};

// Answers every box with OK at once, so a test doesn't wait for a user.
class RecordingDialogs : public platform::Dialogs {
 public:
  int MessageBox(std::string_view caption, std::string_view text, platform::BoxButtons,
                 platform::BoxIcon) override {
    // Copied, since the views may not outlive the call.
    boxes.push_back({std::string(caption), std::string(text)});
    return platform::kIdOk;
  }
  std::vector<RecordedBox> boxes;
};

class FontTest : public ::testing::Test {
 protected:
  // One catalog serves the whole suite, while SetUp makes a new renderer for each test.
  static void SetUpTestSuite() { catalog_ = new FontCatalog(); }
  static void TearDownTestSuite() {
    delete catalog_;
    catalog_ = nullptr;
  }
  void SetUp() override {
    // A skip leaves font_ null, but GoogleTest then doesn't run the test body, so font() isn't
    // reached.
    if (!catalog_->Find(Sjis("ＭＳ ゴシック")) || !catalog_->Find(Sjis("ＭＳ 明朝"))) {
      GTEST_SKIP() << "the IPA faces are not installed (scripts/install-deps.sh installs them)";
    }
    font_ = std::make_unique<CAntiFont>(dialogs_, catalog_->Lookup());
  }
  CAntiFont& font() { return *font_; }

  static FontCatalog* catalog_;
  // Declared before font_, so it is destroyed after the renderer constructed with it.
  RecordingDialogs dialogs_;
  std::unique_ptr<CAntiFont> font_;
};

// Inline, so several test files can include this header without duplicate definitions.
inline FontCatalog* FontTest::catalog_ = nullptr;

}  // namespace nem::test
