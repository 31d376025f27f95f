/*
 * Saves and loads one fixed slot, kQuickSaveSlot, through the engine loop. QuickSave builds the
 * thumbnail before it calls SaveGame, so a picture that cannot be made ends the save with 0 and
 * the slot is not touched.
 */
#include "commands/quick_save.h"

#include <utility>

#include "app/nem_base.h"
#include "graphics/buffer.h"
#include "graphics/screens.h"
#include "persist/save_slot.h"
#include "platform/sjis.h"
#include "screens/thumbnail.h"

namespace nem {

std::vector<uint32_t> MakeThumbnail(CNemBase& nem) {
  CBuffer thumbnail;
  if (thumbnail.Create(CBuffer::kMemory, kThumbnailHeight, kThumbnailWidth, nullptr) != CBuffer::kOk) {
    nem.messages().Warning(Sjis("Capture Surface の作成に失敗しました。"));
    return {};
  }
  // as_const selects the const access to the front screen, which is just read here.
  ReduceToThumbnail(std::as_const(nem.screens).front().buffer(), thumbnail);
  return ThumbnailPixels(thumbnail);
}

int QuickSave(CNemBase& nem) {
  if (!nem.save_allowed) return 0;
  const std::vector<uint32_t> thumbnail = MakeThumbnail(nem);
  if (thumbnail.empty()) return 0;
  IEngineLoop& loop = nem;
  return loop.SaveGame(kQuickSaveSlot, thumbnail, {});
}

int QuickLoad(CNemBase& nem) {
  if (!nem.load_allowed) return 0;
  IEngineLoop& loop = nem;
  return loop.LoadGame(kQuickSaveSlot, 1);
}

}  // namespace nem
