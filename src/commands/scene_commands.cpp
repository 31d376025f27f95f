// The script commands of the sprites and the screen transitions: argument checks and messages.
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "graphics/scene.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

namespace commands {

constexpr Caption kDebug = Caption::kDebug;

void Spr(CNemBase& nem) {
  nem.scene.CreateTable(nem.script.IntArg(0));
}

// The handler checks nothing itself: a false result from Configure is what brings up the message.
void Ch(CNemBase& nem) {
  if (!nem.scene.Configure(nem.script.IntArg(0), nem.script.IntArg(1), nem.script.IntArg(2),
                           nem.script.IntArg(3)))
    nem.script.Report(kDebug, Sjis("ch コマンドのスプライト指定が間違っています。"));
}

// Does for sprite 0 what ch does for a chosen sprite, with the arguments moved up by one: `bg 1,
// 40, 5` becomes Configure(0, 1, 40, 5). An item other than 1 or 2, or a missing sprite table, is
// passed over without a message.
void Bg(CNemBase& nem) {
  const int item = nem.script.IntArg(0);
  if ((item == 1 || item == 2) && nem.scene.HasTable())
    nem.scene.Configure(0, item, nem.script.IntArg(1), nem.script.IntArg(2));
}

// The script gives the name second, while ShowCharacter takes it third, after argument 2. Keep
// this swap in mind when adding arguments.
void Chon(CNemBase& nem) {
  if (!nem.script.Arg(1).IsText()) {
    nem.script.Report(kDebug, Sjis("chonコマンドに不正な引数が渡されました。"));
    return;
  }
  nem.scene.ShowCharacter(nem.script.IntArg(0), nem.script.IntArg(2), nem.script.Arg(1).s,
                          nem.script.IntArg(3), nem.script.IntArg(4), nem.script.IntArg(5));
}

void Choff(CNemBase& nem) {
  nem.scene.HideCharacter(nem.script.IntArg(0));
}

// Shared by bgon and cgon, which differ in the event flag and in the message for a name that is
// not text.
void ShowPicture(CNemBase& nem, bool event, const char* message) {
  if (!nem.script.Arg(0).IsText()) {
    nem.script.Report(kDebug, Sjis(message));
    return;
  }
  nem.scene.ShowBackground(nem.script.Arg(0).s, nem.script.IntArg(1), nem.script.IntArg(2), event);
}

void Bgon(CNemBase& nem) {
  ShowPicture(nem, false, "bgonコマンドに不正な引数が渡されました。");
}
void Cgon(CNemBase& nem) {
  ShowPicture(nem, true, "cgonコマンドに不正な引数が渡されました。");
}
// The command table also names this handler for cgoff, so a change here affects both commands.
void Bgoff(CNemBase& nem) {
  nem.scene.HideBackground();
}

void Anmnum(CNemBase& nem) {
  nem.scene.SelectPattern(nem.script.IntArg(0), nem.script.IntArg(1));
}

// Type 2 has a name as its second argument, which pushes the number back by one: `ud 2, name, 500`
// becomes Ud(2, 500, name), while `ud 1, 500` becomes Ud(1, 500, {}).
void Ud(CNemBase& nem) {
  const int32_t type = nem.script.IntArg(0);
  if (type == 2) {
    const ScriptArg& name = nem.script.Arg(1);
    nem.scene.Ud(type, nem.script.IntArg(2), name.IsText() ? std::string_view(name.s) : std::string_view());
    return;
  }
  nem.scene.Ud(type, nem.script.IntArg(1), {});
}

// The four fades differ just in the effect constant; argument 0 is passed on unchanged.
void Bout(CNemBase& nem) {
  nem.scene.Fade(effect::kFadeOutBlack, nem.script.IntArg(0));
}
void Bin(CNemBase& nem) {
  nem.scene.Fade(effect::kFadeInBlack, nem.script.IntArg(0));
}
void Wout(CNemBase& nem) {
  nem.scene.Fade(effect::kFadeOutWhite, nem.script.IntArg(0));
}
void Win(CNemBase& nem) {
  nem.scene.Fade(effect::kFadeInWhite, nem.script.IntArg(0));
}

void Ef(CNemBase& nem) {
  ScriptEngine& sc = nem.script;
  // Argument 4 may be a number or a name, so it is read as an integer here and, if it is text,
  // once more as the name below.
  EfArgs a{sc.IntArg(0), sc.IntArg(1), sc.IntArg(2),
           sc.IntArg(3), sc.IntArg(4), sc.IntArg(5),
           sc.IntArg(6), sc.IntArg(7), {}};
  if (sc.Arg(4).IsText()) a.name = sc.Arg(4).s;
  if (nem.scene.Ef(a) == Scene::EffectResult::kBadSprite)
    sc.Report(kDebug, Sjis("ef コマンドのスプライト指定が間違っています。"));
}

void Efex(CNemBase& nem) {
  ScriptEngine& sc = nem.script;
  // Argument 4 is a name alone here, so the integers jump from 3 to 5, unlike in Ef.
  EfexArgs a{sc.IntArg(0), sc.IntArg(1), sc.IntArg(2), sc.IntArg(3), sc.IntArg(5), sc.IntArg(6), {}};
  if (sc.Arg(4).IsText()) a.name = sc.Arg(4).s;
  if (nem.scene.Efex(a) == Scene::EffectResult::kBadSprite)
    sc.Report(kDebug, Sjis("efex コマンドのスプライト指定が間違っています。"));
}

void Fall(CNemBase& nem) {
  nem.scene.Fall(nem.script.IntArg(0));
}

}  // namespace commands

}  // namespace nem
