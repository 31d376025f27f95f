// The script commands of the script buttons and gauges and of the button wait.
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "core/text.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

namespace commands {

constexpr Caption kDebug = Caption::kDebug;

// The gauge commands count every argument that is not an integer as 0.
int32_t IntOrZero(CNemBase& nem, int i) {
  const ScriptArg& a = nem.script.args[i];
  return a.IsInt() ? a.i : 0;
}
bool Given(CNemBase& nem, int i) {
  return i < nem.script.arg_count && nem.script.args[i].type != 0;
}
void Debug(CNemBase& nem, const char* utf8) {
  nem.script.Report(kDebug, Sjis(utf8));
}

void Btn(CNemBase& nem) {
  if (!nem.buttons.Btn(nem.script.IntArg(0), nem.script.IntArg(1), nem.script.IntArg(2),
                       nem.script.IntArg(3)))
    Debug(nem, "btn コマンドのボタン番号指定が間違っています。");
}

void Gg(CNemBase& nem) {
  if (!nem.buttons.Gg(IntOrZero(nem, 0), IntOrZero(nem, 1), IntOrZero(nem, 2), IntOrZero(nem, 3)))
    Debug(nem, "gg コマンドのゲージ番号指定が間違っています。");
}

// btnset n, name, x, y [, caption, caption x, caption y]: a value of the wrong kind shows its
// message and is replaced; the caption and its place may be left out.
void Btnset(CNemBase& nem) {
  if (!nem.script.Arg(0).IsInt()) {
    Debug(nem, "btnsetコマンドの第1引数に不正な値が渡されました。");
    return;
  }
  const int32_t n = nem.script.Arg(0).i;
  std::string name;
  if (nem.script.Arg(1).IsText())
    name = nem.script.Arg(1).s;
  else
    Debug(nem, "btnsetコマンドの第2引数に不正な値が渡されました。");
  auto integer = [&](int i, const char* message) {
    if (nem.script.Arg(i).IsInt()) return nem.script.Arg(i).i;
    Debug(nem, message);
    return n;
  };
  const int32_t x = integer(2, "btnsetコマンドの第3引数に不正な値が渡されました。");
  const int32_t y = integer(3, "btnsetコマンドの第3引数に不正な値が渡されました。");
  // An integer 0 or an empty text keeps the caption that is there.
  const std::string* caption = nullptr;
  const ScriptArg& c = nem.script.Arg(4);
  if (c.IsText()) {
    caption = &c.s;
  } else if (Given(nem, 4) && !(c.IsInt() && c.i == 0)) {
    Debug(nem, "btnsetコマンドの第4引数に不正な値が渡されました。");
  }
  auto optional_integer = [&](int i, const char* message) {
    if (!Given(nem, i)) return 0;
    return integer(i, message);
  };
  const int32_t cx = optional_integer(5, "btnsetコマンドの第5引数に不正な値が渡されました。");
  const int32_t cy = optional_integer(6, "btnsetコマンドの第6引数に不正な値が渡されました。");
  nem.buttons.Set(n, name, x, y, caption, cx, cy);
}

void Btnreset(CNemBase& nem) {
  if (!nem.script.Arg(0).IsInt()) {
    Debug(nem, "btnresetコマンドに不正な値が渡されました。");
    return;
  }
  const int32_t n = nem.script.Arg(0).i;
  nem.buttons.Remove(n);
  if (n == -1) nem.buttons.cancel_result = -1;
}

void Btnon(CNemBase& nem) {
  nem.buttons.Enable(nem.script.IntArg(0));
}

// The sprites are drawn onto the back screen again without the buttons, then the buttons go.
void Btnoff(CNemBase& nem) {
  Scene& scene = nem.scene;
  if (scene.HasTable()) {
    CBuffer& back = nem.screens.back().buffer();
    ImageRecord& bg = *scene.Sprite(0);
    if (!bg.HasPicture()) {
      nem.screens.back().Fill(scene.fill_colour);
      nem.screens.scene().Fill(scene.fill_colour);
    }
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < scene.SpriteCount(); ++i) {
        ImageRecord& s = *scene.Sprite(i);
        const bool normal = i == 0 || s.layer == 0;
        if (!s.HasPicture() || (pass == 0 ? !normal : normal || s.layer < 0)) continue;
        scene.DrawSprite(s, i, s.x, s.y, back, s.frame, s.strip, 255, true);
      }
  }
  nem.buttons.Remove(nem.script.IntArg(0));
}

void Btnenable(CNemBase& nem) {
  const ScriptArg& a = nem.script.Arg(0);
  if (!a.IsInt() || a.i != 0) return;
  nem.wait_state = kWaitButton;
  if (nem.text_mode != kTextIdle) nem.text_mode = kTextTyping;
}

void Btndisable(CNemBase& nem) {
  nem.wait_state = kWaitRunning;
}

void Rbtn(CNemBase& nem) {
  nem.buttons.cancel_result = nem.script.IntArg(0);
}

void Ggon(CNemBase& nem) {
  nem.buttons.GgOn(IntOrZero(nem, 0), IntOrZero(nem, 1));
}

void Ggoff(CNemBase& nem) {
  if (!nem.buttons.GgOff(nem.script.IntArg(0)))
    Debug(nem, "ggoff コマンドのゲージ番号指定が間違っています。");
}

}  // namespace commands

}  // namespace nem
