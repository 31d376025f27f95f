// The one way the engine shows a message box. Captions are chosen from a closed list, so each
// caption text is written once; every text handed in is Shift-JIS, the game's own encoding (the
// engine's own texts are written in UTF-8 in the source and converted with Sjis()).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sjis.h"

namespace nem {

enum class Caption {
  kNem,           // warnings of the engine ("NEM")
  kDebug,         // script mistakes
  kDebugCommand,  // the box of the `debug` command
  kScriptError,   // unclosed blocks
  kError,         // the script commands' own errors
  kTokenError,    // a name that was cut
  kStringError,   // a string literal that was cut or not closed
  kDivisionByZero,
  kSyntaxError,
  kMacroNameError,
  kBadText,      // a text line whose name or escape cannot be read
  kBadTextLine,  // a text line that ends inside a name
  kFileOpenError,
  kFileReadError,
  kScreenLibraryError,  // the virtual screens could not be made
  kVersion,             // the version dialog
  kAbort,               // start-up cannot go on
  kConfirm,             // the fallback of the yes/no box
  kMessage,             // the system screens' own failures
  kWarning,             // warnings: a slot without a saved game, the sound channels
  kLoad,                // a saved game whose script is gone
};

// The caption's text in UTF-8.
inline std::string_view CaptionUtf8(Caption caption) {
  switch (caption) {
    case Caption::kNem:
      return "NEM";
    case Caption::kDebug:
      return "デバッグ";
    case Caption::kDebugCommand:
      return "debugコマンド実行";
    case Caption::kScriptError:
      return "スクリプトエラー";
    case Caption::kError:
      return "エラー";
    case Caption::kTokenError:
      return "トークン取得エラー";
    case Caption::kStringError:
      return "文字列取得エラー";
    case Caption::kDivisionByZero:
      return "ゼロ除算エラー";
    case Caption::kSyntaxError:
      return "文法エラー";
    case Caption::kMacroNameError:
      return "マクロ名設定エラー";
    case Caption::kBadText:
      return "表示文字列が不正です";
    case Caption::kBadTextLine:
      return "表示文字列が不正です。";
    case Caption::kFileOpenError:
      return "ファイルオープンエラー";
    case Caption::kFileReadError:
      return "ファイルリードエラー";
    case Caption::kScreenLibraryError:
      return "vsライブラリエラー";
    case Caption::kVersion:
      return "バージョン情報";
    case Caption::kAbort:
      return "中止";
    case Caption::kConfirm:
      return "確認";
    case Caption::kMessage:
      return "メッセージ";
    case Caption::kWarning:
      return "警告";
    case Caption::kLoad:
      return "ロード";
  }
  return "NEM";
}

class Messages {
 public:
  explicit Messages(platform::Platform& platform) : platform_(platform) {}

  // A box owned by the main window; `text` is Shift-JIS. The platform's answer (a BoxResult).
  int Show(Caption caption, std::string_view text, platform::BoxButtons buttons = platform::BoxButtons::kOk,
           platform::BoxIcon icon = platform::BoxIcon::kWarning) {
    return platform_.dialogs().MessageBox(Sjis(CaptionUtf8(caption)), text, buttons, icon);
  }
  // Brings the window to the front, then a warning box captioned "NEM".
  void Warning(std::string_view text) {
    platform_.display().BringToFront();
    Show(Caption::kNem, text);
  }

 private:
  platform::Platform& platform_;
};

}  // namespace nem
