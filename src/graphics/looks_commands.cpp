// The script commands of the screen-wide looks: fill, mono, raster, bmp and filter.
#include "app/nem_base.h"
#include "graphics/screen_looks.h"
#include "platform/sjis.h"

namespace nem {

namespace {

// The index is not checked here; the argument must exist.
int32_t Int(CNemBase& nem, int i) {
  return nem.script.args[i].AsInt();
}

void Fill(CNemBase& nem) {
  nem.looks.Fill(Int(nem, 0), Int(nem, 1), Int(nem, 2));
}

void Mono(CNemBase& nem) {
  nem.looks.Mono(Int(nem, 0));
}

void Raster(CNemBase& nem) {
  nem.looks.Raster(Int(nem, 0));
}

// Only a text argument names a picture; anything else is reported and nothing is exported. The
// export's result is dropped, so the script goes on after a failure.
void Bmp(CNemBase& nem) {
  const ScriptArg& name = nem.script.args[0];
  if (!name.IsText()) {
    nem.script.Report("デバッグ", Sjis("bmpコマンドに不正な引数が渡されました。"));
    return;
  }
  nem.images.ExportImageFile(name.s, nem.resources.archive(kArcGrp));
}

// A second argument that is not text becomes an empty name, and the filter call is still made with
// the three numbers.
void Filter(CNemBase& nem) {
  const ScriptArg& name = nem.script.args[1];
  nem.looks.Filter(Int(nem, 0), name.IsText() ? std::string_view(name.s) : std::string_view(), Int(nem, 2),
                   Int(nem, 3));
}

}  // namespace

// Binds each handler to its command number.
void RegisterLookCommands(ScriptEngine& engine) {
  engine.RegisterCommand(195, Fill);
  engine.RegisterCommand(196, Mono);
  engine.RegisterCommand(250, Raster);
  engine.RegisterCommand(251, Bmp);
  engine.RegisterCommand(253, Filter);
}

}  // namespace nem
