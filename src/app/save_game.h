// Saved games from the running engine: the snapshot of everything a slot file keeps, the slot
// writer and the slot loader (CNemBase::SaveGame and LoadGame call these).
#pragma once

#include <cstdint>
#include <span>

#include "persist/save_slot.h"

namespace nem {

class CNemBase;

// Everything of the running game a slot file keeps.
SaveSnapshot CaptureSnapshot(CNemBase& nem);

// The windows, page text, choices and the page's voice of the snapshot: the text system's part
// (nothing with the null text part). Restoring puts the window table back with its pictures, the
// page as the printer left it and a waiting choice list; the voice comes back with the page's
// backlog entry, so it can be played again at once.
void FillTextSections(CNemBase& nem, SaveSnapshot& snapshot);
void RestoreTextSections(CNemBase& nem, const SaveSnapshot& snapshot);

// Writes slot `slot` (0 ... 100) with `thumbnail` (560 x 315 pixels, or none) and the save
// screen's `comment`, then the global-variable and read-text files. 1 on success, 0 on failure
// (with the message "セーブに失敗しました。").
int SaveGame(CNemBase& nem, int slot, std::span<const uint32_t> thumbnail = {},
             std::string_view comment = {});

// Loads slot `slot`; with `confirm` the player is asked first. The file is read and checked whole
// before anything of the running game changes; a missing file returns 0 without a message, a
// damaged or empty one with its message. 1 when the game was loaded.
int LoadGame(CNemBase& nem, int slot, bool confirm);

}  // namespace nem
