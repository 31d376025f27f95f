// The script commands of the screen-wide looks: fill, mono, raster, bmp and filter.
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "graphics/image_loader.h"
#include "graphics/screen_looks.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace commands {

void Fill(CNemBase& nem) {
  nem.looks.Fill(nem.script.IntArg(0), nem.script.IntArg(1), nem.script.IntArg(2));
}

void Mono(CNemBase& nem) {
  nem.looks.Mono(nem.script.IntArg(0));
}

void Raster(CNemBase& nem) {
  nem.looks.Raster(nem.script.IntArg(0));
}

// Text is required here, unlike in Filter: another argument type is reported and nothing is
// exported.
void Bmp(CNemBase& nem) {
  const ScriptArg& name = nem.script.args[0];
  if (!name.IsText()) {
    nem.script.Report(Caption::kDebug, Sjis("bmpコマンドに不正な引数が渡されました。"));
    return;
  }
  nem.images.ExportImageFile(name.s, nem.resources.archive(kArcGrp));
}

// The name is the second argument, between the integers. When it is not text it becomes an empty
// view without a message, so the choice of what to do then lies with looks.Filter. The view
// borrows the argument's own string.
void Filter(CNemBase& nem) {
  const ScriptArg& name = nem.script.args[1];
  nem.looks.Filter(nem.script.IntArg(0), name.IsText() ? std::string_view(name.s) : std::string_view(),
                   nem.script.IntArg(2), nem.script.IntArg(3));
}

}  // namespace commands

}  // namespace nem
